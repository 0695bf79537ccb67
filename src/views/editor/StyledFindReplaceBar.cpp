/*
 * Draws a find row and an optional replace row, and reports what the user does without searching
 * anything itself. Text changes leave as signals, while Return and the find, replace and close
 * actions call the matching function in m_callbacks. The match count comes from outside through
 * setMatchCount. refresh is the one place that derives the clear button, the badge and the replace
 * buttons from the find text and the count, so changes to either end there. m_showReplace decides
 * the toggle's symbol and name and the direction of the row's slide.
 */
#include "views/editor/StyledFindReplaceBar.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "views/editor/RowSlide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

// The rounded box a field sits in, with its leading symbol (and, for the search, the clear button).
class StyledFindFieldBox : public QWidget {
public:
    explicit StyledFindFieldBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, AppTheme::Colors::backgroundTertiary.resolve(this));
    }
};

// The match count in a capsule, whatever its number of digits.
class StyledFindMatchBadge : public QLabel {
public:
    explicit StyledFindMatchBadge(QWidget* parent) : QLabel(parent)
    {
        setFont(AppTheme::Typography::captionSemibold());
        setAlignment(Qt::AlignCenter);
        // QLabel counts these margins in its size hint, so the capsule's padding is part of its
        // height.
        setContentsMargins(8, 4, 8, 4);
        // As tall as its text: the row must not stretch the capsule into an oval.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Not narrower than tall: a hint of 20 by 22 becomes 22 by 22, a circle with radius 11, while
    // 37 by 22 stays as it is and gives a capsule.
    QSize sizeHint() const override
    {
        const QSize text = QLabel::sizeHint();
        return {std::max(text.width(), text.height()), text.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const double radius = box.height() / 2;
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, AppTheme::Colors::primaryAction.resolve(this));
        p.setPen(AppTheme::Colors::primaryActionForeground.resolve(this));
        p.setFont(font());
        // QLabel's own painting is not called, so the text is drawn here, on top of the filled
        // capsule; contentsRect keeps it within the margins.
        p.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

// A button that shows only its symbol, in the platform's default button style; its name is
// for assistive technology only.
QPushButton* styledFindSymbolButton(const QString& symbol, ThemeColor tint, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setIcon(SymbolIcon::icon(symbol, tint));
    b->setAccessibleName(name);
    b->setIconSize(QSize(16, 16));
    b->setAutoDefault(false);
    return b;
}

// A field's leading symbol, drawn in the tertiary text colour of the appearance shown.
class StyledFindFieldSymbol : public QWidget {
public:
    // Keeps the symbol's name rather than a finished pixmap, so a repaint uses the colour and
    // pixel ratio of that moment.
    StyledFindFieldSymbol(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, SymbolIcon::pixmap(m_symbol, 16, AppTheme::Colors::textTertiary.resolve(this),
                                              devicePixelRatioF()));
    }

private:
    QString m_symbol;
};

} // namespace

StyledFindReplaceBar::StyledFindReplaceBar(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("StyledFindReplaceBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 1); // the divider line under the rows
    column->setSpacing(0);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(16, 8, 16, 8);
    findRow->setSpacing(8);
    column->addLayout(findRow);

    auto* findBox = new StyledFindFieldBox(this);
    auto* findBoxRow = new QHBoxLayout(findBox);
    findBoxRow->setContentsMargins(8, 8, 8, 8);
    findBoxRow->addWidget(new StyledFindFieldSymbol(QStringLiteral("magnifyingglass"), findBox));
    m_findField = new QLineEdit(findBox);
    m_findField->setPlaceholderText(tr("Find"));
    m_findField->setAccessibleName(tr("Find"));
    findBoxRow->addWidget(m_findField, 1);
    m_clearButton = styledFindSymbolButton(QStringLiteral("xmark.circle.fill"), AppTheme::Colors::textTertiary,
                                           tr("Clear"), findBox);
    findBoxRow->addWidget(m_clearButton);
    // The only widget of the row with a stretch, so the field takes the width the badge and
    // buttons leave.
    findRow->addWidget(findBox, 1);

    m_badge = new StyledFindMatchBadge(this);
    findRow->addWidget(m_badge);
    m_replaceToggle = styledFindSymbolButton(QStringLiteral("arrow.left.arrow.right"), AppTheme::Colors::textSecondary,
                                             tr("Show Replace"), this);
    findRow->addWidget(m_replaceToggle);
    m_closeButton = styledFindSymbolButton(QStringLiteral("xmark"), AppTheme::Colors::textSecondary, tr("Close"), this);
    findRow->addWidget(m_closeButton);

    m_replaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    // No top margin, as the find row already leaves 8 below itself. The margins belong to
    // m_replaceRow, so they vanish with it when it is hidden.
    replaceRow->setContentsMargins(16, 0, 16, 8);
    replaceRow->setSpacing(8);
    auto* replaceBox = new StyledFindFieldBox(m_replaceRow);
    auto* replaceBoxRow = new QHBoxLayout(replaceBox);
    replaceBoxRow->setContentsMargins(8, 8, 8, 8);
    replaceBoxRow->addWidget(new StyledFindFieldSymbol(QStringLiteral("arrow.right"), replaceBox));
    m_replaceField = new QLineEdit(replaceBox);
    m_replaceField->setPlaceholderText(tr("Replace with"));
    m_replaceField->setAccessibleName(tr("Replace with"));
    replaceBoxRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(replaceBox, 1);
    m_replaceButton = new StyledButton(tr("Replace"), SecondaryButtonStyle{}, m_replaceRow);
    replaceRow->addWidget(m_replaceButton);
    m_replaceAllButton = new StyledButton(tr("All"), PrimaryButtonStyle{}, m_replaceRow);
    replaceRow->addWidget(m_replaceAllButton);
    // Inside a dialog a push button would be its default and take Return from the fields.
    for (QPushButton* button : std::initializer_list<QPushButton*>{m_replaceButton, m_replaceAllButton})
        button->setAutoDefault(false);
    column->addWidget(m_replaceRow);
    m_replaceRow->hide();
    // The slide gets a function instead of a value, so a call to it yields m_showReplace as it
    // stands then, also after a second toggle.
    m_replaceSlide = new RowSlide(*m_replaceRow, [this] { return m_showReplace; }, this);

    // textChanged also fires for setFindText and for the clear button, so these ways of changing
    // the text meet here. refresh comes first, so listeners find the buttons already matching the
    // new text.
    connect(m_findField, &QLineEdit::textChanged, this, [this](const QString& text) {
        refresh();
        emit findTextChanged(text);
    });
    connect(m_replaceField, &QLineEdit::textChanged, this, &StyledFindReplaceBar::replaceTextChanged);
    // Return in either field acts whatever the search holds; only the buttons wait for a search.
    connect(m_findField, &QLineEdit::returnPressed, this, [this] {
        // An empty callback is skipped, as in the other handlers that call one.
        if (m_callbacks.onFind)
            m_callbacks.onFind();
    });
    connect(m_replaceField, &QLineEdit::returnPressed, this, [this] {
        if (m_callbacks.onReplace)
            m_callbacks.onReplace();
    });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { m_findField->clear(); });
    connect(m_replaceToggle, &QPushButton::clicked, this, &StyledFindReplaceBar::toggleReplace);
    // The bar does not hide itself; closing is left to the callback.
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
    });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onReplace)
            m_callbacks.onReplace();
    });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onReplaceAll)
            m_callbacks.onReplaceAll();
    });
    refresh();
}

QString StyledFindReplaceBar::findText() const
{
    return m_findField->text();
}

void StyledFindReplaceBar::setFindText(const QString& text)
{
    // setText would move the cursor to the end and drop the undo history even for equal text, so a
    // listener that hands the typed text straight back must not get through to it.
    if (text != m_findField->text())
        m_findField->setText(text);
}

QString StyledFindReplaceBar::replaceText() const
{
    return m_replaceField->text();
}

void StyledFindReplaceBar::setReplaceText(const QString& text)
{
    // Guarded like setFindText, for the same reason.
    if (text != m_replaceField->text())
        m_replaceField->setText(text);
}

// Takes the count as given: 0 or less hides the badge, 1 or more shows it, and the find text plays
// no part in that.
void StyledFindReplaceBar::setMatchCount(int count)
{
    m_matchCount = count;
    refresh();
}

QString StyledFindReplaceBar::replaceToggleSymbol() const
{
    return m_showReplace ? QStringLiteral("chevron.up") : QStringLiteral("arrow.left.arrow.right");
}

void StyledFindReplaceBar::toggleReplace()
{
    // Flipped first, because replaceToggleSymbol, the accessible name and the slide below all
    // depend on the new value.
    m_showReplace = !m_showReplace;
    m_replaceToggle->setIcon(SymbolIcon::icon(replaceToggleSymbol(), AppTheme::Colors::textSecondary));
    m_replaceToggle->setAccessibleName(m_showReplace ? tr("Hide Replace") : tr("Show Replace"));
    slideReplaceRow(m_showReplace);
}

void StyledFindReplaceBar::slideReplaceRow(bool show)
{
    m_replaceSlide->slide(show, isVisible());
}

bool StyledFindReplaceBar::isAnimatingReplaceRow() const
{
    return m_replaceSlide->isSliding();
}

void StyledFindReplaceBar::refresh()
{
    // Only the find text is tested: while it is empty the clear button is gone and both replace
    // buttons are disabled, and an empty replace field leaves them enabled.
    const bool hasSearch = !m_findField->text().isEmpty();
    m_clearButton->setVisible(hasSearch);
    m_replaceButton->setEnabled(hasSearch);
    m_replaceAllButton->setEnabled(hasSearch);
    m_badge->setVisible(m_matchCount >= 1);
    m_badge->setText(QString::number(m_matchCount));
}

void StyledFindReplaceBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show puts the cursor in the find field, so typing can start at once, also when the bar
    // is opened again.
    m_findField->setFocus(Qt::OtherFocusReason);
}

void StyledFindReplaceBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    // Drawn in the single pixel that the column's bottom margin keeps free of the rows.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
