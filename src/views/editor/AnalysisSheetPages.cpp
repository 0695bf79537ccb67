/*
 * Builds the pages an analysis sheet shows before, during and around its results, plus a button
 * drawn at a shape of the caller's choosing. The page builders share one skeleton: centredColumn()
 * opens a column with a stretch, the builder stacks symbols and texts from symbol() and
 * centredText(), and a closing stretch balances the first so the content stands in the middle.
 * Widgets are owned by their Qt parent; the returned structs only hand out plain pointers, so the
 * caller can fill a text or connect a button. Nothing here is connected to an action, and no state
 * is shared between pages.
 */
#include "views/editor/AnalysisSheetPages.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "theme/ControlStyle.h"

#include <QPainter>
#include <cmath>
#include <QPainterPath>

#include <QHBoxLayout>
#include <QLabel>
#include "views/components/ActivitySpinner.h"
#include <QVBoxLayout>

namespace mirefell {

QLabel* AnalysisSheetPages::symbol(const QString& name, int size, ThemeColor tint, QWidget* parent)
{
    auto* l = new QLabel(parent);
    SymbolIcon::showOnLabel(l, name, size, tint);
    l->setAlignment(Qt::AlignCenter);
    l->setAccessibleName(QString()); // decoration
    return l;
}

ThemeLabel* AnalysisSheetPages::centredText(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
{
    auto* l = new ThemeLabel(text, color, font, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

// Installs the column as the page's own layout, so the page must not have one yet. The stretch
// added here is only the upper half of the centring: a builder that forgot the matching
// addStretch(1) at its end would leave its content pushed down to the bottom margin.
QVBoxLayout* AnalysisSheetPages::centredColumn(QWidget* page, const QMargins& margins)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(margins);
    column->setSpacing(16);
    column->addStretch(1);
    return column;
}

// Lays the parts out from top to bottom in the order they are added, and returns the button
// unconnected. An empty feature list leaves just an empty column in the middle, and an empty
// footnote still takes its place as a label.
AnalysisSheetPages::StartPage AnalysisSheetPages::startPage(const Spacing& spacing, const StartTexts& texts,
                                                            QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(texts.objectName);
    QVBoxLayout* column = centredColumn(page, spacing.page);
    column->addWidget(symbol(texts.symbol, 60, AppTheme::Colors::accent, page));
    column->addWidget(centredText(texts.title, AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), page));
    auto* description = centredText(texts.description, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), page);
    description->setContentsMargins(spacing.bodyText);
    column->addWidget(description);
    auto* features = new QVBoxLayout;
    features->setSpacing(8);
    features->setContentsMargins(0, texts.featuresTopMargin, 0, 0);
    for (const Feature& feature : texts.features) {
        auto* row = new QHBoxLayout;
        row->setSpacing(spacing.featureRow);
        QLabel* mark = symbol(feature.symbol, 14, AppTheme::Colors::accent, page);
        // One width for every mark, whatever the symbol's own width, so the feature texts start at
        // the same left edge.
        mark->setFixedWidth(24);
        row->addWidget(mark);
        row->addWidget(new ThemeLabel(feature.text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), page));
        // Takes up the rest of the row, so a short text stays beside its mark instead of being
        // spread over the column's width.
        row->addStretch(1);
        features->addLayout(row);
    }
    // The stretches on both sides centre the list as one block. Centring each row by itself would
    // give lines of different length different left edges.
    auto* featureBox = new QHBoxLayout;
    featureBox->addStretch(1);
    featureBox->addLayout(features);
    featureBox->addStretch(1);
    column->addLayout(featureBox);
    auto* button = new StyledButton(texts.buttonTitle, PrimaryButtonStyle{}, page);
    button->setObjectName(texts.buttonObjectName);
    button->setSymbol(texts.buttonSymbol);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addWidget(centredText(texts.footnote, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), page));
    column->addStretch(1);
    return {page, button};
}

// Needs no later call: the spinner and both texts are fixed when the page is built, and the sheet
// only has to bring the page to the front.
QWidget* AnalysisSheetPages::loadingPage(const Spacing& spacing, const QString& objectName, const QString& status,
                                         const QString& detail, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    QVBoxLayout* column = centredColumn(page, spacing.page);
    // The platform's indeterminate spinner, drawn half again its regular size.
    auto* progress = new ActivitySpinner(ControlSize::regular, page);
    progress->setScale(1.5);
    // Read after setScale(), so that a size hint which follows the scale is the one that gets
    // fixed.
    progress->setFixedSize(progress->sizeHint());
    // The spinner has no text of its own, so it borrows the status as its spoken name.
    progress->setAccessibleName(status);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addWidget(centredText(status, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), page));
    column->addWidget(centredText(detail, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), page));
    column->addStretch(1);
    return page;
}

namespace {

// What the failure page and the all-clear page have in common, with the column still open so each
// can add its own ending. The pointers own nothing; the page's parent does.
struct AnalysisMessagePage {
    QWidget* page;
    QVBoxLayout* column;
    ThemeLabel* text;
};

// A page's symbol, its title and a wrapped text under them; the caller ends the column.
AnalysisMessagePage analysisMessagePage(const AnalysisSheetPages::Spacing& spacing, const QString& objectName,
                                        const QString& symbolName, int symbolSize, ThemeColor tint, const QString& title,
                                        const QString& text, const QString& textObjectName, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    QVBoxLayout* column = AnalysisSheetPages::centredColumn(page, spacing.page);
    column->addWidget(AnalysisSheetPages::symbol(symbolName, symbolSize, tint, page));
    column->addWidget(AnalysisSheetPages::centredText(title, AppTheme::Colors::textPrimary,
                                                      AppTheme::Typography::headlineSemibold(), page));
    ThemeLabel* label =
        AnalysisSheetPages::centredText(text, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), page);
    label->setObjectName(textObjectName);
    label->setContentsMargins(spacing.bodyText);
    column->addWidget(label);
    // No closing stretch has been added yet. failurePage() puts its button in first;
    // allClearPage() closes the column at once.
    return {page, column, label};
}

} // namespace

// The message label starts empty and is handed back for the sheet to fill at each failure, so one
// page serves every failure of the sheet.
AnalysisSheetPages::FailurePage AnalysisSheetPages::failurePage(const Spacing& spacing, const QString& objectName,
                                                                const QString& title, const QString& messageObjectName,
                                                                const QString& tryAgainTitle, QWidget* parent)
{
    const AnalysisMessagePage failure =
        analysisMessagePage(spacing, objectName, QStringLiteral("exclamationmark.triangle"), 50, AppTheme::Colors::error,
                            title, QString(), messageObjectName, parent);
    auto* again = new StyledButton(tryAgainTitle, PrimaryButtonStyle{}, failure.page);
    again->setObjectName(QStringLiteral("TryAgainButton"));
    failure.column->addWidget(again, 0, Qt::AlignHCenter);
    // Added after the button; a stretch before it would push the button away from the message to
    // the bottom of the page.
    failure.column->addStretch(1);
    return {failure.page, failure.text, again};
}

AnalysisSheetPages::AllClearPage AnalysisSheetPages::allClearPage(const Spacing& spacing, const QString& objectName,
                                                                  const QString& title, const QString& sentence,
                                                                  const QString& sentenceObjectName, QWidget* parent)
{
    const AnalysisMessagePage clear =
        analysisMessagePage(spacing, objectName, QStringLiteral("checkmark.circle.fill"), 60, AppTheme::Colors::success,
                            title, sentence, sentenceObjectName, parent);
    clear.column->addStretch(1);
    return {clear.page, clear.text};
}

// The font is set before anything is measured, because symbolSide(), textWidth() and sizeHint()
// all read font(). The fixed policy makes a layout keep the button at exactly its size hint, and
// autoDefault is off so that Enter elsewhere in a dialog does not press it.
AnalysisSheetPages::ShapedButton::ShapedButton(const QString& text, const QString& symbol, const ButtonShape& shape,
                                               QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_shape(shape)
{
    setFont(shape.font);
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The symbol is a square as high as a line of the font, so it grows with the text. 0 means there
// is no symbol, and both sizeHint() and paintEvent() then drop the spacing after it too.
int AnalysisSheetPages::ShapedButton::symbolSide() const
{
    return m_symbol.isEmpty() ? 0 : QFontMetrics(font()).height();
}

int AnalysisSheetPages::ShapedButton::textWidth() const
{
    // Whole pixels, rounded up: the text is never elided at its own width.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

// Adds the padding to the content, and paintEvent() measures the same content again, so the two
// must change together. With a text 90 wide, a symbol side of 17, a spacing of 8 and paddings of
// 16 left and right, the width is 90 + 17 + 8 + 32 = 147.
QSize AnalysisSheetPages::ShapedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = symbolSide();
    const int content = textWidth() + (side > 0 ? side + m_shape.symbolSpacing : 0);
    return {content + m_shape.padding.left() + m_shape.padding.right(),
            std::max(metrics.height(), side) + m_shape.padding.top() + m_shape.padding.bottom()};
}

void AnalysisSheetPages::ShapedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_shape.radius, m_shape.radius);
    painter.fillPath(shape, AppTheme::Colors::primaryAction.resolve(this));
    const QColor foreground = AppTheme::Colors::primaryActionForeground.resolve(this);
    const QFontMetrics metrics(font());
    const int side = symbolSide();
    // Capped at the room between the paddings, so a button squeezed below its hint does not start
    // its content left of the widget. A content of 100 in a width of 200 starts at x = 50.
    const int content = std::min(textWidth() + (side > 0 ? side + m_shape.symbolSpacing : 0),
                                 width() - m_shape.padding.left() - m_shape.padding.right());
    double x = (width() - content) / 2.0;
    if (side > 0) {
        const QPixmap mark = SymbolIcon::pixmap(m_symbol, side, foreground, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - side) / 2.0), mark);
        x += side + m_shape.symbolSpacing;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    // The text gets what is left between the symbol and the right padding, never less than 0,
    // since a very narrow button could otherwise give a negative width.
    const QRectF textRect(x, 0, std::max(0.0, width() - m_shape.padding.right() - x), height());
    // Compares with the same rounded-up width that sizeHint() uses, so the text is shortened only
    // when there is really less room than it asked for.
    const QString shown = textRect.width() >= textWidth() ? text()
                                                          : metrics.elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (hasFocus()) {
        // A pressed button is painted at 0.8; the ring goes back to full strength so that it does
        // not fade with the press.
        painter.setOpacity(1.0);
        ControlStyle::paintFocusRing(painter, bounds, this, m_shape.radius);
    }
}

// Only the text, symbol, name, enabled state and parent are carried over. Connections made to
// `button` end with it, and the pointer dangles after the call, so reshape first, then connect to
// the returned button.
AnalysisSheetPages::ShapedButton* AnalysisSheetPages::reshape(StyledButton* button, const ButtonShape& shape)
{
    auto* shaped = new ShapedButton(button->text(), button->symbol(), shape, button->parentWidget());
    shaped->setObjectName(button->objectName());
    shaped->setEnabled(button->isEnabled());
    // replaceWidget() searches nested layouts as well and returns the old layout item, which then
    // belongs to the caller and is deleted here. The item does not own the widget, so `button`
    // needs its own delete below. A button without a parent or a layout is simply exchanged for
    // the new one.
    if (QLayout* layout = button->parentWidget() ? button->parentWidget()->layout() : nullptr)
        delete layout->replaceWidget(button, shaped);
    delete button;
    return shaped;
}

} // namespace mirefell
