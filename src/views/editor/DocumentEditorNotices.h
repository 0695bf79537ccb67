#pragma once
// The notices of one editor screen: the line above the editor that says why editing is paused,
// the toast of the submission layout, which comes down from the top edge of the screen's content
// to 12 points below it with a fade and leaves the same way, and the toast the entity extraction
// reports in, over the top of the editor. Neither moves the pages.

#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

class QLabel;
class QWidget;

namespace mirefell {

class DocumentEditorNotices : public QObject {
    Q_OBJECT
public:
    static constexpr int toastMilliseconds = 2000;

    static constexpr int toastMotionMilliseconds = 200;

    // The notice line is made in `noticeParent` (the screen places it), the submission toast
    // over `content`, the extraction's over `editorHost`; their colours are those of `screen`.
    DocumentEditorNotices(QWidget& screen, QWidget* noticeParent, QWidget* editorHost, QWidget* content);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeToast(QLabel* toast, QWidget* over);
    // The submission toast at `progress` of its way in (0: above the top edge and clear, 1: in
    // place and opaque).
    void moveSubmissionToast(double progress);

    QWidget& m_screen;
    QWidget* m_editorHost = nullptr;
    QWidget* m_content = nullptr;
    QVariantAnimation* m_toastMotion = nullptr;
    QTimer m_toastStay;
    QLabel* m_notice = nullptr;
    QLabel* m_toast = nullptr;
    QLabel* m_extractionToast = nullptr;
};

} // namespace mirefell
