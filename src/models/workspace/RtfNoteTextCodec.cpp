/*
 * Implements the note codec with the platform's RTF reader and writer, reporting their failures as
 * texts, and shares one instance created on first use.
 */
#include "models/workspace/RtfNoteTextCodec.h"

#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

namespace mirefell {

const RtfNoteTextCodec& RtfNoteTextCodec::shared()
{
    static const RtfNoteTextCodec codec;
    return codec;
}

QString RtfNoteTextCodec::plainText(const AttributedString& text) const
{
    return text.string();
}

Expected<QByteArray, QString> RtfNoteTextCodec::writeRtf(const AttributedString& text) const
{
    QByteArray rtf = RtfWriter::write(text);
    // Even an RTF document without text has its enclosing group and header, so empty bytes can
    // only mean that nothing was written.
    if (rtf.isEmpty())
        return Unexpected(QStringLiteral("The note's text could not be written as RTF."));
    return rtf;
}

Expected<AttributedString, QString> RtfNoteTextCodec::readRtf(const QByteArray& rtf) const
{
    auto text = RtfReader::read(rtf);
    if (!text)
        return Unexpected(text.error().description());
    return *text;
}

} // namespace mirefell
