#pragma once
// The pages an AI analysis sheet of the editor shows around its results (the continuity check,
// the refinement passes): what the pass looks for with its start button, the wait, the failure
// with Try Again, and the all-clear. Each sheet gives its texts and spacing, wires the buttons
// and builds its own results page.

#include "theme/ThemeColor.h"

#include <QMargins>
#include <QString>

#include <vector>

#include <QFont>
#include <QPushButton>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class StyledButton;
class ThemeLabel;

namespace AnalysisSheetPages {

// A sheet's spacing: around each page's centred column, and around the longer texts under a
// page's title.
struct Spacing {
    QMargins page;
    QMargins bodyText;
    // Between a feature's symbol and its text; -1 keeps the style's spacing.
    int featureRow = -1;
};

// A decorative symbol, centred in its label.
QLabel* symbol(const QString& name, int size, ThemeColor tint, QWidget* parent);
// A wrapped text, centred.
ThemeLabel* centredText(const QString& text, ThemeColor color, const QFont& font, QWidget* parent);
// A page's column with flexible space above (the page adds the space below), 16 points between
// its parts.
QVBoxLayout* centredColumn(QWidget* page, const QMargins& margins);

struct Feature {
    QString symbol;
    QString text;
};

struct StartTexts {
    QString objectName;
    QString symbol;
    QString title;
    QString description;
    std::vector<Feature> features;
    int featuresTopMargin = 0;
    QString buttonTitle;
    QString buttonObjectName;
    QString buttonSymbol;
    QString footnote;
};

struct StartPage {
    QWidget* page;
    StyledButton* button;
};

// The pass's symbol, title and description, the list of what it looks for, the start button
// and a footnote under it.
StartPage startPage(const Spacing& spacing, const StartTexts& texts, QWidget* parent);

// An indeterminate bar (full and still with reduce motion on, since a moving bar is motion),
// named for assistive tools by `status`, over `status` and a `detail` line.
QWidget* loadingPage(const Spacing& spacing, const QString& objectName, const QString& status, const QString& detail,
                     QWidget* parent);

struct FailurePage {
    QWidget* page;
    ThemeLabel* message;
    StyledButton* tryAgain;
};

// A warning symbol, `title`, the failure's message (filled by the sheet) and Try Again.
FailurePage failurePage(const Spacing& spacing, const QString& objectName, const QString& title,
                        const QString& messageObjectName, const QString& tryAgainTitle, QWidget* parent);

struct AllClearPage {
    QWidget* page;
    ThemeLabel* sentence;
};

// A check mark over `title` and `sentence`.
AllClearPage allClearPage(const Spacing& spacing, const QString& objectName, const QString& title,
                          const QString& sentence, const QString& sentenceObjectName, QWidget* parent);

// A filled button drawn without the platform's chrome, at its own padding and corner radius:
// the symbol (when given) and the text in the primary action's colours.
struct ButtonShape {
    QMargins padding;
    double radius = 0;
    int symbolSpacing = 8;
    QFont font;
};

class ShapedButton : public QPushButton {
public:
    ShapedButton(const QString& text, const QString& symbol, const ButtonShape& shape, QWidget* parent = nullptr);
    const ButtonShape& shape() const { return m_shape; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSide() const;
    int textWidth() const;
    QString m_symbol;
    ButtonShape m_shape;
};

// Puts a shaped button with `button`'s text, symbol and name where `button` stands in its
// page's layout, and deletes `button`.
ShapedButton* reshape(StyledButton* button, const ButtonShape& shape);

} // namespace AnalysisSheetPages

} // namespace mirefell
