#pragma once
// The read card of one common phrase of a language: the phrase, its pronunciation between
// slashes, its meaning, its literal meaning in quotes, and its category and formality pills.
// The usage is kept with the phrase but not shown here.

#include <QWidget>

namespace mirefell {
struct CommonPhrase;

class PhraseCard : public QWidget {
    Q_OBJECT
public:
    explicit PhraseCard(const CommonPhrase& phrase, QWidget* parent = nullptr);

    // "/" directly before and after.
    static QString pronunciationText(const QString& pronunciation);
    // The prefix, then the literal meaning in straight double quotes.
    static QString literalMeaningText(const QString& literalMeaning);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
