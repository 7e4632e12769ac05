// Prints the drawing of the layers from the layer table, in the form of the
// architecture notes' drawing.
#include "tests/layers/layer_rules.h"

#include <iostream>

int main()
{
    std::cout << tovix::layers::drawing();
    return 0;
}
