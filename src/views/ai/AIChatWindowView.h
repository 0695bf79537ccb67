#pragma once

// The AI chat in a window of its own ("ai-chat-window"): a header row ("AI Assistant", AI
// Settings) over the same AI panel the main window shows, bound to the coordinator the window
// context store publishes, so both windows continue one conversation (a private coordinator
// only while none is published). While on screen it marks itself visible in the store. Its
// chat works on the published series library, or on the library it is handed while none is.
//
// Width memory: the author's drag of the window's width is kept under "aiChatWindowWidth" and
// restored each time the window opens; the width the window had when the application lost the
// focus comes back when it regains it. Qt reports no live resize, so a spontaneous resize is the
// author's drag, ended by 300 ms without another; a resize by the program never writes the
// width. Widths are those of the window's frame, and a restored width keeps the frame inside
// the screen: never wider than the screen's available area, never narrower than the minimum.

#include <QRect>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace mirefell {

class AIChatCoordinator;
class AISidePanelContent;
class DocumentManager;
class ParagraphIndexDatabase;
class Settings;
namespace store {
class ModelContext;
}

class AIChatWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 340;

    // `paragraphIndex`: the index of saved books a chat of the window's own searches for turns
    // about a series (the published coordinator brings its own).
    AIChatWindowView(store::ModelContext* context, DocumentManager& library, ParagraphIndexDatabase* paragraphIndex,
                     Settings& settings, QWidget* parent = nullptr);
    ~AIChatWindowView() override;

    AISidePanelContent* panel() const { return m_panel; }
    AIChatCoordinator& activeCoordinator();
    // The stored width when it is a positive finite number, else none.
    std::optional<double> rememberedWidth() const;

    // The frame a restore of `requested` gives a window with frame `frame`: at least
    // `leastWidth` (the lower bound wins), at most the room's width, `mostWidth` and `requested`;
    // the left edge kept, moved left only as far as the right edge needs to stay inside the
    // room and never past its left edge. None when the width is already right.
    static std::optional<QRect> restoredFrame(double requested, const QRect& frame, const std::optional<QRect>& room,
                                              int leastWidth, int mostWidth);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bindToStore();
    void restoreWidthAfterLayout(double requested);

    store::ModelContext* m_context;
    ParagraphIndexDatabase* m_paragraphIndex;
    Settings& m_settings;
    std::unique_ptr<AIChatCoordinator> m_fallbackChat;
    AISidePanelContent* m_panel = nullptr;
    QTimer m_dragEnd;
    bool m_resizingItself = false;
    QElapsedTimer m_stateChange; // since the last maximise, full screen or restore
    std::optional<int> m_widthBeforeDrag;
    std::optional<int> m_widthBeforeSwitchingApps;
};

} // namespace mirefell
