#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>

namespace mirefell {

// What a workspace note needs of the rich-text layer: writing its text as RTF, reading RTF back,
// and the text's plain characters. The note record stores only bytes; the text layer binds this
// for its attributed text (Text = AttributedString) with its RTF reader and writer.
template <class Text>
class NoteTextCodec {
public:
    virtual ~NoteTextCodec() = default;

    // The plain characters of a text; an empty result means an empty text.
    virtual QString plainText(const Text& text) const = 0;
    // The RTF of a non-empty text, or the writer's description of why it cannot be written.
    virtual Expected<QByteArray, QString> writeRtf(const Text& text) const = 0;
    // The text held by RTF bytes, or the reader's description of why they cannot be read.
    virtual Expected<Text, QString> readRtf(const QByteArray& rtf) const = 0;
};

} // namespace mirefell
