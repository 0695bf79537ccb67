#pragma once
// A one-line label whose digits all take the same width, the widest digit's of its font: a
// count or a position that changes ("3 of 12", "1,204") keeps its width and does not jitter,
// whatever figures the font draws by default. The text stays plain (text() reads as set);
// everything else - frame, style sheet padding and background, colours - is the label's own.

#include <QLabel>

namespace mirefell {

class TabularDigitsLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabularDigitsLabel(QWidget* parent = nullptr);
    explicit TabularDigitsLabel(const QString& text, QWidget* parent = nullptr);

    // The width `text` takes in `font` with every digit in a cell of the widest digit's width.
    static qreal tabularWidth(const QString& text, const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How much wider the text is with equal digits than as the font sets it.
    int extraWidth() const;
};

} // namespace mirefell
