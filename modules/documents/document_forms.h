#pragma once
// The family of documents without warehouse or approval, written once and
// told apart by its descriptor: the list of heads, the editor of one
// document (head over lines) and the filter of the list. A document's own
// classes derive from these and choose their descriptor.
#include "modules/documents/document_editor.h"
#include "modules/documents/document_list.h"
