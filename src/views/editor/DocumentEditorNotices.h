#pragma once
// The notices of one editor screen: the line above the editor that says why editing is paused,
// and the two toasts that float over the top of the editor, 12 points below its edge, so the pages
// do not move while one is shown (the submission layout's, and the one the entity extraction
// reports in).

#include <QObject>

class QLabel;
class QWidget;

namespace mirefell {

class DocumentEditorNotices : public QObject {
    Q_OBJECT
public:
    static constexpr int toastMilliseconds = 2000;

    // The notice line is made in `noticeParent` (the screen places it), the toasts over
    // `editorHost`; their colours are those of `screen`.
    DocumentEditorNotices(QWidget& screen, QWidget* noticeParent, QWidget* editorHost);

    QLabel* noticeLabel() const { return m_notice; }
    QLabel* toast() const { return m_toast; }
    QLabel* extractionToast() const { return m_extractionToast; }

    void showNotice(const QString& text);
    void hideNotice();
    // The extraction's toast; `autoHide`: it goes by itself unless another text replaced it.
    void showEditorToast(const QString& text, bool autoHide);
    void showSubmissionFormatToast();
    // The editor's area changed size: the toasts are centred again.
    void place();

private:
    void placeToast(QLabel* toast);

    QWidget& m_screen;
    QWidget* m_editorHost = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_toast = nullptr;
    QLabel* m_extractionToast = nullptr;
};

} // namespace mirefell
