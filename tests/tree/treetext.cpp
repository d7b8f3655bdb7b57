/*
 * Reads and writes the bracket text of trees. A small recursive-descent Parser walks the text with
 * one cursor, creates a GatewayDesc for each name, links it under its parent with
 * NodeChain::linkAfter and appends it to the caller's list, so the caller holds every record made.
 * Any failure clears its ok flag, which parse() checks once the closing bracket is read. write()
 * goes the other way, following firstChild and nextSibling, so chain() shows the links themselves
 * and flags a child whose parent pointer disagrees.
 */
#include "treetext.h"

#include "core/gatewaydesc.h"
#include "tree/nodechain.h"

namespace TreeText {

namespace {

// Characters that end a name; a word stops at the first one, so an empty word means a syntax error
// in node().
bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('[') && c != QLatin1Char(']') && c != QLatin1Char(':')
        && c != QLatin1Char('!') && c != QLatin1Char('=') && c != QLatin1Char('{');
}

struct Parser
{
    // A reference: the parsed string has to outlive the Parser.
    const QString &text;
    int pos = 0;
    QList<GatewayDesc *> *all;
    bool ok = true;

    void skip()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }
    bool eat(QChar c)
    {
        skip();
        if (pos < text.size() && text.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    QString word()
    {
        skip();
        const int start = pos;
        while (pos < text.size() && isNameChar(text.at(pos)))
            ++pos;
        return text.mid(start, pos - start);
    }
    // node := name [':' kind] ['!' count] ['[' node* ']']
    GatewayDesc *node(GatewayDesc *parent, GatewayDesc *previous)
    {
        const QString name = word();
        if (name.isEmpty()) {
            ok = false;
            return nullptr;
        }
        auto *desc = new GatewayDesc;
        desc->name = name;
        desc->type = GatewayDesc::Object;
        if (eat(QLatin1Char(':')))
            desc->type = quint8(kindOf(word()));
        // The count is read with toInt, so a count that is not a number gives 0.
        if (eat(QLatin1Char('!')))
            desc->alarmCount = word().toInt();
        // The root has no parent and is not linked; each child is linked after its previous
        // sibling, which is null for the first.
        if (parent)
            NodeChain::linkAfter(desc, parent, previous);
        all->append(desc);
        if (eat(QLatin1Char('[')))
            list(desc);
        return desc;
    }
    // Reads nodes until ']'; running out of text, or a node that fails, stops it with ok false.
    // For "[A B]" node A gets previous null and B gets A.
    void list(GatewayDesc *parent)
    {
        GatewayDesc *previous = nullptr;
        while (ok && !eat(QLatin1Char(']'))) {
            if (pos >= text.size()) {
                ok = false;
                return;
            }
            previous = node(parent, previous);
        }
    }
};

void write(const GatewayDesc *node, QString &out)
{
    out += node->name + kindSuffix(node->type);
    if (node->alarmCount > 0)
        out += QLatin1Char('!') + QString::number(node->alarmCount);
    if (node->firstChild) {
        out += QLatin1Char('[');
        bool first = true;
        for (const GatewayDesc *child = node->firstChild; child; child = child->nextSibling) {
            if (!first)
                out += QLatin1Char(' ');
            first = false;
            // A child whose parent pointer differs is marked "?parent?", so a comparison with the
            // expected text fails visibly.
            if (child->parent != node)
                out += QLatin1String("?parent?");
            write(child, out);
        }
        out += QLatin1Char(']');
    }
}

} // namespace

GatewayDesc *parse(const QString &text, QList<GatewayDesc *> *all)
{
    Parser parser{text, 0, all};
    // For "[R[A]]": '[' is eaten, node R is read together with its list [A], and the outer ']' has
    // to follow.
    if (!parser.eat(QLatin1Char('[')))
        return nullptr;
    GatewayDesc *root = parser.node(nullptr, nullptr);
    if (!parser.eat(QLatin1Char(']')) || !parser.ok)
        return nullptr;
    return root;
}

QString chain(const GatewayDesc *root)
{
    QString out = QStringLiteral("[");
    if (root)
        write(root, out);
    return out + QLatin1Char(']');
}

GatewayDesc *find(const QList<GatewayDesc *> &all, const QString &name)
{
    for (GatewayDesc *node : all)
        if (node->name == name)
            return node;
    return nullptr;
}

QString kindSuffix(int type)
{
    switch (type) {
    case GatewayDesc::Gateway:
        return QStringLiteral(":gw");
    case GatewayDesc::Xel:
        return QStringLiteral(":xel");
    case GatewayDesc::Converter:
        return QStringLiteral(":sfp");
    default:
        return QString();
    }
}

int kindOf(const QString &suffix)
{
    if (suffix == QLatin1String("gw"))
        return GatewayDesc::Gateway;
    if (suffix == QLatin1String("xel"))
        return GatewayDesc::Xel;
    if (suffix == QLatin1String("sfp"))
        return GatewayDesc::Converter;
    return GatewayDesc::Object;
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *word : list)
        out << QString::fromUtf8(word);
    return out;
}

} // namespace TreeText
