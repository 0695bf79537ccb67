#pragma once
// The sheets of one editor screen and what they set: "Chapters & Acts" (the document's headings,
// found off the GUI thread, each a jump into the text), the font picker, the document's figures,
// Page Setup (the paged editor's own; in continuous mode a word on where it applies) and the
// explanation before the submission layout is applied.

#include <QObject>
#include <QPointer>

class QWidget;

namespace mirefell {

class DocumentEditorView;
class Settings;

class DocumentEditorSheets : public QObject {
    Q_OBJECT
public:
    static constexpr int outlineNavigationDelayMilliseconds = 200;

    DocumentEditorSheets(DocumentEditorView& screen, Settings& settings);

    // One outline sheet at a time; asking again while it is open does nothing.
    void showDocumentOutline();
    QWidget* outlineSheet() const { return m_outlineSheet; }
    void showFontPicker();
    void showDocumentInfo();
    void showPageSettings();
    void showSubmissionFormatInfo();

private:
    DocumentEditorView& m_screen;
    Settings& m_settings;
    QPointer<QWidget> m_outlineSheet;
};

} // namespace mirefell
