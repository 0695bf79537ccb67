#pragma once

#include <QWidget>

class QToolButton;

namespace mirefell {

class ThemeLabel;

// A failure shown inside a window instead of over it: a strip with a warning symbol, a heading,
// the message and a close button. It never takes the keyboard: the author may be typing when
// a save fails in the background, and every key must still reach the editor. It stays until
// the author closes it; a later failure replaces the message instead of adding a second strip.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    // A failure, or news of something done that the author should know of (a save that kept
    // another program's version in the history): the strip tells which by its heading, symbol
    // and colour.
    enum class Tone { failure, information };

    explicit ErrorBanner(const QString& heading, QWidget* parent = nullptr);

    // Shows the banner with `message`, or puts `message` in place of the one shown; a failure
    // without a text reads "Unknown error".
    void showMessage(const QString& message, Tone tone = Tone::failure);
    Tone tone() const { return m_tone; }
    QString message() const;
    QString heading() const;
    QToolButton* closeButton() const { return m_close; }

signals:
    // The author closed the banner; it is hidden already.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_failureHeading;
    Tone m_tone = Tone::failure;
    class SymbolView* m_failureSymbol;
    class SymbolView* m_informationSymbol;
    ThemeLabel* m_heading;
    ThemeLabel* m_message;
    QToolButton* m_close;
};

} // namespace mirefell
