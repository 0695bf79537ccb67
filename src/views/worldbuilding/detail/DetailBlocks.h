#pragma once
// The small views every worldbuilding detail sheet is built from: a titled section, body text, a
// grid of coloured tags, a label and value row, a capsule badge, headings, labelled fields and a
// multi-line field that grows with its text.

#include "theme/ThemeLabel.h"
#include "views/worldbuilding/detail/SheetLook.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLineEdit;
class QVBoxLayout;

namespace mirefell::detailsheet {

// Tags in as many equal columns of at least 80 points as fit, 8 points between rows; each tag
// the text in the caption font on the colour at 10 % opacity, drawn as its ChipLook says (by
// default in the colour, as a capsule). A tag wider than its column wraps inside it. Drawn as one
// widget, so long lists stay cheap.
class TagsFlow : public QWidget {
    Q_OBJECT
public:
    TagsFlow(const QStringList& items, const QString& colorName, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    QString colorName() const { return m_colorName; }
    void setItems(const QStringList& items);
    ChipLook look() const { return m_look; }
    void setLook(const ChipLook& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The tags' rectangles at `width`, in item order.
    std::vector<QRect> tagRects(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList m_items;
    QString m_colorName;
    ChipLook m_look;
    // Layouts ask for the height at the same width many times; the tags are placed once per width.
    mutable int m_laidOutWidth = -1;
    mutable std::vector<QRect> m_laidOut;
    mutable std::vector<int> m_textWidths; // per item, in the tag font
    mutable std::vector<QStaticText> m_texts; // per item, laid out when first painted
};

// Body text in the secondary text colour, wrapped, shown as typed.
ThemeLabel* detailText(const QString& text, QWidget* parent = nullptr);
// A heading over content, 8 points apart.
QWidget* detailSection(const QString& title, QWidget* content, QWidget* parent = nullptr, int spacing = 8);
// A label 120 points wide (caption, tertiary) beside its value (body, primary), aligned at the top.
QWidget* detailRow(const QString& label, const QString& value, QWidget* parent = nullptr);
// A label (caption, secondary colour) over its value (subheadline, primary), 2 points apart,
// inset 10 on the secondary background rounded 8, as wide as it is given.
QWidget* detailCell(const QString& label, const QString& value, QWidget* parent = nullptr);
// A heading of the editing views (headline, primary).
ThemeLabel* detailHeading(const QString& text, QWidget* parent = nullptr);
// A section title as the sheet's look sets its titles: the headline font where it says so, and
// its space above the title. Gives `title`.
ThemeLabel* asHeading(ThemeLabel* title, const SheetLook& look);
// The text a tab shows when it has nothing (body, tertiary).
ThemeLabel* emptyStateText(const QString& text, QWidget* parent = nullptr);
// A caption in the semibold caption font.
ThemeLabel* detailCaption(const QString& text, QWidget* parent = nullptr);
// The caption over a picker or a switch of a tab: the semibold caption, or, `quiet`, the caption
// font in the secondary colour (as the sheet's field labels).
ThemeLabel* controlCaption(const QString& text, bool quiet, QWidget* parent = nullptr);
// Two flexible columns of equal share, 8 apart both ways, laid on `box`, for label-over-value cells.
QGridLayout* twoColumnGrid(QWidget* box);

// A capsule: the text in the caption font on a fill, padded 12 by 4 unless set otherwise.
class PillBadge : public QWidget {
    Q_OBJECT
public:
    // `fillName` empty: the theme's tertiary background with secondary text.
    PillBadge(const QString& text, const QString& fillName, bool whiteText, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QString fillName() const { return m_fillName; }
    void setPadding(int horizontal, int vertical);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_fillName;
    bool m_whiteText;
    int m_padX = 12;
    int m_padY = 4;
};

// A coloured capsule that is no control: the symbol (when given) at the size of the second
// caption font, 4 points before the label in that font, both in the colour, inset 8 by 4 on the
// colour at 10 % opacity (the origin and "Playable" tags of a species).
class SpeciesTag : public QWidget {
    Q_OBJECT
public:
    SpeciesTag(const QString& label, const QString& symbol, const QString& colorName = QStringLiteral("brown"),
               QWidget* parent = nullptr);
    QString text() const { return m_label; }
    QString symbol() const { return m_symbol; }
    QString colorName() const { return m_colorName; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSide() const;
    QString m_label;
    QString m_symbol;
    QString m_colorName;
};

// The kind emblem: a circle of 64 points with a gradient of two colours (30 % to 10 %) and the
// kind's symbol at 28 points in the icon colour.
class DetailEmblem : public QWidget {
    Q_OBJECT
public:
    explicit DetailEmblem(QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& first, const QString& second, const QString& iconColor);
    // Another size: the circle's side, the symbol's size and the opacity the gradient starts at.
    void setMeasures(int side, int symbolSize, double firstOpacity);
    QString symbol() const { return m_symbol; }
    int symbolSize() const { return m_symbolSize; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_first;
    QString m_second;
    QString m_iconColor;
    int m_side = 64;
    int m_symbolSize = 28;
    double m_firstOpacity = 0.3;
};

// A flat button of a symbol and a text, both in one theme colour resolved when painted (the
// add buttons under nested item cards).
class SymbolTextButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolTextButton(const QString& symbol, const QString& text, const QString& colorName, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString colorName() const { return m_colorName; }
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_colorName;
};

// A symbol and a text in the caption font and a named colour (empty: the theme's secondary
// text) that is not a control: "Plot Relevant" with its star, "Secret Knowledge".
SymbolTextButton* symbolLabel(const QString& symbol, const QString& text, const QString& colorName,
                              QWidget* parent = nullptr);

// A thin bar filled to `value` out of 100 in a named colour (the magic system's hardness).
class ScaleBar : public QWidget {
    Q_OBJECT
public:
    ScaleBar(int value, const QString& colorName, QWidget* parent = nullptr);
    int value() const { return m_value; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value;
    QString m_colorName;
};

// The label over an editing field: semibold caption in the tertiary colour, or, `quiet`, the
// caption font in the secondary colour.
ThemeLabel* fieldLabel(const QString& text, bool quiet, QWidget* parent = nullptr);
// A caption above a single-line field whose placeholder repeats it.
QWidget* labelledField(const QString& label, const QString& text, QLineEdit** field, QWidget* parent = nullptr,
                       bool quietLabel = false);

// A multi-line field that grows with its text from `minLines` to `maxLines` lines, then scrolls.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int shownLines() const;

protected:
    // The field is drawn as the shared text field (background, hairline edge, focus ring), so it
    // keeps a visible edge on a card in the dark appearance too.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fit();
    int m_minLines;
    int m_maxLines;
};

} // namespace mirefell::detailsheet
