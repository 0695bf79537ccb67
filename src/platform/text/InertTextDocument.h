#pragma once
// A text document that loads nothing. QTextDocument fetches what HTML names (style sheets through
// <link> and @import, images) from files and from whatever its parent offers; HTML that came
// from outside is read into this document instead, whose loader answers nothing for every URL,
// so no spelling of a reference in the HTML can make it read a file.

#include <QTextDocument>
#include <QVariant>

namespace mirefell {

class InertTextDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

} // namespace mirefell
