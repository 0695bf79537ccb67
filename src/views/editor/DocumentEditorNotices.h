#pragma once
// The notices of one editor screen: the line above the editor that says why editing is paused,
// and the two toasts that float over the top of the editor, 12 points below its edge, so the pages
// do not move while one is shown (the submission layout's, and the one the entity extraction
// reports in).

#include "views/components/ToastView.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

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
    // A toast about a change made from another window (Preferences): it waits until the author
    // can see it (this window active again, or the other window moved off it), then stays for
    // a while as one capsule row.
    void showEditorChangeToast(const QString& text);
    ToastView* editorChangeToast() const { return m_changeToast; }
    // The editor's area changed size: the toasts are centred again.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeToast(QLabel* toast);
    void placeChangeToast();
    // The change toast's place is under another window the author is looking at.
    bool changeToastCovered() const;
    void showChangeToastIfSeen();
    // Watches the window that covers the toast's place (none: stops watching).
    void watchCover(QWidget* cover);

    QWidget& m_screen;
    QWidget* m_editorHost = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_toast = nullptr;
    QLabel* m_extractionToast = nullptr;
    QPointer<ToastView> m_changeToast;
    bool m_changeToastWaiting = false;
    QPointer<QWidget> m_cover;
};

} // namespace mirefell
