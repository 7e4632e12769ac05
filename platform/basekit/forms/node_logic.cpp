#include "platform/basekit/forms/node_logic.h"

#include <QHash>

namespace tovix::basekit {

namespace {

QString codeKey(const QString &code)
{
    QString k = code;
    while (!k.isEmpty() && k.back() == u' ')
        k.chop(1);
    return k.toUpper();
}

} // namespace

std::vector<int> treeParents(const QStringList &codes, const QStringList &parents, const QString &root)
{
    const int n = int(codes.size());
    QHash<QString, int> index;
    for (int i = 0; i < n; ++i)
        index.insert(codeKey(codes[i]), i); // a repeated code: the last row
    std::vector<int> parent(size_t(n), -1);
    const QString rootKey = codeKey(root);
    for (int i = 0; i < n; ++i) {
        const QString p = codeKey(i < parents.size() ? parents[i] : QString());
        if (p.isEmpty() || p == rootKey)
            continue;
        const auto it = index.constFind(p);
        if (it != index.cend() && *it != i)
            parent[size_t(i)] = *it;
    }
    // Loops: a row whose way up comes back to a row already seen goes to the top.
    std::vector<int> state(size_t(n), 0); // 0 unseen, 1 on the way, 2 done
    for (int i = 0; i < n; ++i) {
        std::vector<int> path;
        int at = i;
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            path.push_back(at);
            const int up = parent[size_t(at)];
            if (up >= 0 && state[size_t(up)] == 1) {
                parent[size_t(at)] = -1;
                break;
            }
            at = up;
        }
        for (int p : path)
            state[size_t(p)] = 2;
    }
    return parent;
}

QString nodeCaption(const QString &code, const QString &name) { return code + u' ' + name; }

} // namespace tovix::basekit
