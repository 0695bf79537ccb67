#pragma once
// The assistant card on the home screen. It asks what the author wants to work on, lets them
// type a first message or pick a suggestion, and starts a new home chat with it. The card owns
// no conversation state: the draft is the chat coordinator's starter draft, and starting and
// resuming are the owner's callbacks. While the conversation is on screen (the AI panel or the
// AI chat window) the card shrinks to one "Continue conversation" button.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;

namespace mirefell {

class AIChatCoordinator;
class StyledButton;

// The card's text field: Return sends, Shift-Return adds a line break to the end of the draft.
// It is drawn as the application's text fields are, a rounded box with an edge that shows in
// either appearance.
class DashboardAssistantField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DashboardAssistantField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sendRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int heightForLines(int lines) const;
};

class DashboardAssistantView : public QWidget {
    Q_OBJECT
public:
    using Start = std::function<bool(const QString&)>;
    using Resume = std::function<void()>;

    DashboardAssistantView(AIChatCoordinator& chat, bool panelPresented, Start start, Resume resume,
                           QWidget* parent = nullptr);

    static QStringList suggestions();

    void setPanelPresented(bool presented);
    bool panelPresented() const { return m_panelPresented; }
    bool isCompactForm() const;

    DashboardAssistantField* inputField() const { return m_field; }
    StyledButton* sendButton() const { return m_send; }
    StyledButton* continueConversationButton() const { return m_continueConversation; }
    StyledButton* continueChatButton() const { return m_continueChat; }
    QLabel* busyNote() const { return m_busyNote; }
    QList<StyledButton*> suggestionButtons() const { return m_suggestions; }
    bool suggestionsStacked() const;

    // The send step of the Send button and the Return key.
    void send();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void arrangeSuggestions();

    QPointer<AIChatCoordinator> m_chat;
    bool m_panelPresented = false;
    Start m_start;
    Resume m_resume;
    QWidget* m_compact = nullptr;
    QWidget* m_full = nullptr;
    DashboardAssistantField* m_field = nullptr;
    StyledButton* m_send = nullptr;
    StyledButton* m_continueConversation = nullptr;
    StyledButton* m_continueChat = nullptr;
    QLabel* m_busyNote = nullptr;
    QWidget* m_suggestionBox = nullptr;
    QBoxLayout* m_suggestionLayout = nullptr;
    QList<StyledButton*> m_suggestions;
    bool m_syncing = false;
};

} // namespace mirefell
