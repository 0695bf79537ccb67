#pragma once

#include "models/workspace/NoteTextCodec.h"
#include "platform/text/AttributedString.h"

namespace mirefell {

// Notes keep their rich text as RTF written and read by the application's own RTF codec.
class RtfNoteTextCodec final : public NoteTextCodec<AttributedString> {
public:
    static const RtfNoteTextCodec& shared();

    QString plainText(const AttributedString& text) const override;
    Expected<QByteArray, QString> writeRtf(const AttributedString& text) const override;
    Expected<AttributedString, QString> readRtf(const QByteArray& rtf) const override;
};

} // namespace mirefell
