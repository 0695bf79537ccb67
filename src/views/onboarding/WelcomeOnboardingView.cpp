/*
 * Builds the modal welcome dialog: a stack of scrollable pages, a row of page dots, a check box,
 * and buttons that differ on the last page. A click or arrow key on the dots, or Next, reaches
 * setCurrentPage(), which limits the index, starts a cross-fade where motion is allowed, and calls
 * refresh(). refresh() derives the shown page, the dots, the visible buttons and the focus from
 * m_currentPage, so that index is the state the parts share. Skip, Start Writing and Set Up AI Now
 * end in complete(), which records the result with the onboarding manager before accepting the
 * dialog. The dots, check box, page icon and check symbol paint themselves, with their colours and
 * sizes worked out in code.
 */
#include "views/onboarding/WelcomeOnboardingView.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

// Draws one dot per page and reports which page is asked for. It doesn't move its own highlight on
// input: pageSelected goes to the dialog, which answers through setCurrent() once the index has
// been limited.
OnboardingPageDots::OnboardingPageDots(int count, QWidget* parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("onboardingPageDots"));
    // 24 high, so each dot is a target big enough to click.
    setFixedSize(count * dotSide + std::max(count - 1, 0) * dotSpacing, 24);
    // Focus arrives by Tab only, so clicking a dot selects a page without the row itself taking
    // the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // One animation from 0 to 1 serves the dot gaining the highlight and the dot losing it;
    // emphasis() turns m_progress into a weight for each.
    m_move = new QVariantAnimation(this);
    m_move->setStartValue(0.0);
    m_move->setEndValue(1.0);
    m_move->setDuration(AppTheme::Animation::springQuick.durationMs());
    m_move->setEasingCurve(AppTheme::Animation::springQuick.easingCurve());
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void OnboardingPageDots::setCurrent(int index)
{
    // Asking for the current page again must leave a running move alone, as the lines below would
    // make previous and current the same dot and restart it.
    if (index == m_current)
        return;
    // A move that is still under way starts from where the highlight was headed.
    m_previous = m_current;
    m_current = index;
    // The old run has to stop before m_progress is reset, or its next tick could write a late
    // value over the new start.
    m_move->stop();
    m_progress = 0;
    // Without motion, or while the row is not visible, progress jumps to 1 and the new dot is
    // drawn in its final state at once.
    if (AccessibilitySettings::shared().reduceMotion() || !isVisible())
        m_progress = 1;
    else
        m_move->start();
    update();
}

// Share of the highlight a dot holds, from m_progress. With progress 0.25 the current dot has
// 0.25, the previous one 0.75 and the others 0. The two tests are separate and add up, so a dot
// that is both current and previous gets a full 1.
double OnboardingPageDots::emphasis(int index) const
{
    double weight = 0;
    if (index == m_current)
        weight += m_progress;
    if (index == m_previous)
        weight += 1 - m_progress;
    return weight;
}

// Grows a dot by up to a fifth in step with its emphasis: at progress 0.25 the current dot is at
// 1.05 and the previous one at 1.15.
double OnboardingPageDots::scale(int index) const
{
    return 1 + 0.2 * emphasis(index);
}

QColor OnboardingPageDots::color(int index) const
{
    // Clamped for the colour only: an easing curve that overshoots may push the weight outside 0
    // to 1, which suits a size but would give colour components out of range.
    const double t = std::clamp(emphasis(index), 0.0, 1.0);
    const QColor from = AppTheme::Colors::textTertiary.resolve(this);
    const QColor to = AppTheme::Colors::accent.resolve(this);
    // The ends return the theme colours untouched; between them each component, alpha included, is
    // blended linearly, so t of 0.5 gives the midpoint.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

bool OnboardingPageDots::isAnimating() const
{
    return m_move->state() == QAbstractAnimation::Running;
}

// Maps a point to a page index, or -1 outside the widget. Height plays no part beyond the bounds
// check, so the full 24 points above and below a dot count as that dot.
int OnboardingPageDots::pageAt(const QPoint& point) const
{
    if (!rect().contains(point))
        return -1;
    // Shifting by half a gap splits the space between two dots evenly. If side and spacing were
    // both 8, x = 11 would give 15 / 16 = 0 and x = 12 would give 16 / 16 = 1. The last half gap
    // is covered by the clamp below.
    const int index = (point.x() + dotSpacing / 2) / (dotSide + dotSpacing);
    return std::clamp(index, 0, m_count - 1);
}

void OnboardingPageDots::mousePressEvent(QMouseEvent* event)
{
    const int index = event->button() == Qt::LeftButton ? pageAt(event->position().toPoint()) : -1;
    // Other buttons are handed to the base class, which leaves the event unaccepted so that a
    // parent can still receive it.
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit pageSelected(index);
}

void OnboardingPageDots::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    if (event->key() == Qt::Key_Left)
        step = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    else if (event->key() == Qt::Key_Right)
        step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    const int index = m_current + step;
    // A key that is no arrow, or an arrow past the first or last page, is passed on as well. That
    // is how Escape pressed on the dots still reaches the dialog's own keyPressEvent().
    if (step == 0 || index < 0 || index >= m_count) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit pageSelected(index);
}

void OnboardingPageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-point inset places the one-point line on pixel centres, which keeps it crisp;
        // the extra 3 points at top and bottom pull the outline closer to the dots.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 3.5, -0.5, -3.5), 4, 4);
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        const double side = dotSide * scale(i);
        // The centre depends on the unscaled side, so a dot grows in place and its neighbours
        // don't shift while the highlight moves.
        const QPointF centre(i * (dotSide + dotSpacing) + dotSide / 2.0, height() / 2.0);
        painter.setBrush(color(i));
        painter.drawEllipse(centre, side / 2, side / 2);
    }
}

namespace {

// What assistive technology sees of the check box: a checkable control whose value is the words
// from accessibleValue() and whose action is a toggle.
class OnboardingCheckBoxAccessible : public QAccessibleWidget {
public:
    explicit OnboardingCheckBoxAccessible(OnboardingCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->accessibleValue();
        // A name set explicitly on the widget wins; without one the label is read out, since the
        // generic widget interface knows nothing of a button's text.
        if (kind == QAccessible::Name && box()->accessibleName().isEmpty())
            return box()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = box()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        // Press is accepted too, though only toggle is listed. click() takes the same route as a
        // user's click, so toggled is emitted and the change is announced.
        if (name == toggleAction() || name == pressAction())
            box()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    OnboardingCheckBox* box() const { return static_cast<OnboardingCheckBox*>(widget()); }
};

// Factory that Qt consults when it needs an accessible interface for an object. Returning nullptr
// for other classes lets the remaining factories and Qt's defaults handle them.
QAccessibleInterface* onboardingCheckBoxAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(OnboardingCheckBox::staticMetaObject.className()))
        if (auto* box = qobject_cast<OnboardingCheckBox*>(object))
            return new OnboardingCheckBoxAccessible(box);
    return nullptr;
}

// The check-box symbol at `side` points: a rounded square outline, or the square filled with a
// tick cut out of it.
void paintCheckSquare(QPainter& painter, const QRectF& cell, bool on, const QColor& colour)
{
    // Every measure is a fraction of the cell, so the symbol scales as a whole. A 16-point cell
    // gives a square of 13.44, centred with a margin of 1.28 on each side.
    const qreal side = cell.width() * 0.84;
    const QRectF square(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    const qreal radius = side * 0.22;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!on) {
        // The outline never gets thinner than 1.2 points, so it stays visible in small cells;
        // 13.44 * 0.09 is 1.21, just above that floor.
        const qreal stroke = std::max<qreal>(1.2, side * 0.09);
        painter.setPen(QPen(colour, stroke));
        painter.setBrush(Qt::NoBrush);
        // A pen is drawn half inside and half outside its path. Insetting by half the stroke keeps
        // the empty box to the same outer bounds as the filled one, so it doesn't change size when
        // toggled.
        painter.drawRoundedRect(square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius, radius);
    } else {
        QPainterPath box;
        box.addRoundedRect(square, radius, radius);
        QPainterPath tick;
        tick.moveTo(square.left() + side * 0.26, square.top() + side * 0.52);
        tick.lineTo(square.left() + side * 0.43, square.top() + side * 0.69);
        tick.lineTo(square.left() + side * 0.75, square.top() + side * 0.33);
        QPainterPathStroker stroker;
        stroker.setWidth(side * 0.13);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The tick is widened into a shape and removed from the square, so whatever lies behind
        // the box shows through it and no second colour is needed.
        painter.drawPath(box.subtracted(stroker.createStroke(tick)));
    }
    painter.restore();
}

} // namespace

OnboardingCheckBox::OnboardingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // A function-local static runs its initializer once per process, so the factory is registered
    // with the first check box and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(onboardingCheckBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFont(AppTheme::Typography::bodySmall());
    setCursor(Qt::PointingHandCursor);
    // By the time toggled is emitted the new state is in place, so accessibleValue() already
    // yields the word to announce.
    connect(this, &QCheckBox::toggled, this, [this] {
        QAccessibleValueChangeEvent changed(this, accessibleValue());
        QAccessible::updateAccessibility(&changed);
        update();
    });
}

// Gives the symbol's name only. paintEvent() draws the square through paintCheckSquare(), so a
// change of symbol has to be made in both places.
QString OnboardingCheckBox::symbol() const
{
    return isChecked() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

QColor OnboardingCheckBox::symbolColor() const
{
    return (isChecked() ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary).resolve(this);
}

QString OnboardingCheckBox::accessibleValue() const
{
    return isChecked() ? tr("Checked") : tr("Unchecked");
}

// Room for symbol, gap and label with padding at both ends, at least 24 high as a click target.
// paintEvent() uses the same size to centre the row, so the two must agree on the parts and their
// order.
QSize OnboardingCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = sidePadding + symbolSize + symbolSpacing + metrics.horizontalAdvance(text()) + sidePadding;
    const int height = std::max({24, symbolSize, metrics.height()});
    return {width, height};
}

QSize OnboardingCheckBox::minimumSizeHint() const
{
    return sizeHint();
}

// The whole widget reacts to a click. The base class goes by the areas of the platform style's
// check box, which don't match the row painted here.
bool OnboardingCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void OnboardingCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With 200 points given and 120 needed, the row starts 40 points in, plus the side padding. If
    // less is given than needed, the offset stops at 0 and the symbol stays in view.
    const QSize content = sizeHint();
    // Centred in what the layout gives, like the row it stands for.
    const int left = std::max(0, (width() - content.width()) / 2) + sidePadding;
    const QRectF cell(left, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    paintCheckSquare(painter, cell, isChecked(), symbolColor());
    painter.setFont(font());
    painter.setPen(AppTheme::Colors::textSecondary.resolve(this));
    const QRect label(int(cell.right()) + symbolSpacing, 0, width() - int(cell.right()) - symbolSpacing, height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

namespace {

// The page's symbol on two concentric gradient circles, 140 points across (104 on a short page).
class OnboardingIcon : public QWidget {
public:
    // Starting with setCompact(false) gives the widget its fixed size before any layout asks for
    // it.
    OnboardingIcon(const OnboardingPage& page, QWidget* parent) : QWidget(parent), m_page(page) { setCompact(false); }

    void setCompact(bool compact)
    {
        m_compact = compact;
        setFixedSize(compact ? QSize(104, 104) : QSize(140, 140));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Spreads the page's colours evenly from the top left to the bottom right corner,
        // replacing each colour's alpha with the opacity asked for. An empty list adds no stops.
        const auto gradient = [&](QRectF r, double opacity) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            for (size_t i = 0; i < m_page.iconColors.size(); ++i) {
                QColor c = m_page.iconColors[i];
                c.setAlphaF(opacity);
                // Three colours land on 0, 0.5 and 1. A single colour is put at 0, because the
                // formula would divide zero by zero.
                g.setColorAt(m_page.iconColors.size() == 1 ? 0 : double(i) / double(m_page.iconColors.size() - 1), c);
            }
            return g;
        };
        // Each part is centred by halving the difference in size: the inner circle starts at 20 on
        // the regular icon and 15 on the compact one, the symbol at 48 and 36. The outer sizes
        // must match those in setCompact(), or the circle would be cut off or sit off centre.
        const double outerSize = m_compact ? 104 : 140;
        const double innerSize = m_compact ? 74 : 100;
        const double symbolSize = m_compact ? 32 : 44;
        const QRectF outer(0, 0, outerSize, outerSize);
        const QRectF inner((outerSize - innerSize) / 2, (outerSize - innerSize) / 2, innerSize, innerSize);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient(outer, 0.15));
        p.drawEllipse(outer);
        p.setBrush(gradient(inner, 1.0));
        p.drawEllipse(inner);
        const double symbolAt = (outerSize - symbolSize) / 2;
        SymbolIcon::paint(p, QRectF(symbolAt, symbolAt, symbolSize, symbolSize), m_page.icon, Qt::white);
    }

private:
    OnboardingPage m_page;
    bool m_compact = false;
};

// One page in a scroll area of its own. A page given less than 480 points of height lays
// itself out compact (smaller icon and title, tighter spacing, no flexible space), so on the
// last page, whose buttons take more of the window, the page still fits at the window's
// opening size; a page taller than its area still scrolls.
class OnboardingPageView : public QScrollArea {
public:
    OnboardingPageView(const OnboardingPage& page, QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget(this);
        m_column = new QVBoxLayout(content);
        // The column owns the spacer; the pointer is kept so that applyCompact() can change its
        // size later.
        m_topSpace = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding);
        m_column->addItem(m_topSpace);
        m_icon = new OnboardingIcon(page, content);
        m_column->addWidget(m_icon, 0, Qt::AlignHCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(12);
        m_title = new QLabel(page.title, content);
        m_title->setAlignment(Qt::AlignCenter);
        texts->addWidget(m_title);
        auto* description = new QLabel(page.description, content);
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignCenter);
        description->setContentsMargins(20, 0, 20, 0);
        QPalette secondary = description->palette();
        secondary.setColor(QPalette::WindowText, AppTheme::Colors::textSecondary.resolve(parent));
        description->setPalette(secondary);
        texts->addWidget(description);
        m_column->addLayout(texts);
        m_features = new QVBoxLayout;
        m_features->setSpacing(12);
        // The first icon colour tints the feature symbols, and at a tenth of its strength their
        // background; a page without colours falls back to the accent.
        const QColor tint = page.iconColors.empty() ? AppTheme::Colors::accent.resolve(parent) : page.iconColors.front();
        for (const auto& [icon, text] : page.features) {
            // The theme's card: a hairline divider border round the secondary background.
            auto* card = new NativeSurface(12, 12, AppTheme::Colors::backgroundSecondary, content);
            card->setObjectName(QStringLiteral("OnboardingFeature"));
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            card->contentLayout()->addLayout(row);
            auto* symbol = new QLabel(card);
            symbol->setObjectName(QStringLiteral("OnboardingFeatureIcon"));
            symbol->setFixedSize(32, 32);
            symbol->setAlignment(Qt::AlignCenter);
            QColor fill = tint;
            fill.setAlphaF(0.1);
            symbol->setStyleSheet(QStringLiteral("#OnboardingFeatureIcon { background: %1; border-radius: 8px; }")
                                      .arg(fill.name(QColor::HexArgb)));
            // Rendered for the card's device pixel ratio, so the 16-point symbol stays sharp on
            // dense screens.
            symbol->setPixmap(SymbolIcon::pixmap(icon, 16, tint, card->devicePixelRatioF()));
            row->addWidget(symbol);
            auto* label = new QLabel(text, card);
            label->setFont(AppTheme::Typography::bodySmall());
            row->addWidget(label, 1);
            m_features->addWidget(card);
        }
        m_column->addLayout(m_features);
        m_bottomSpace = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding);
        m_column->addItem(m_bottomSpace);
        setWidget(content);
        // Must come last: it touches the column, spacers, icon, title and feature layout, which
        // all have to exist by now.
        applyCompact(false);
    }

    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Decided by the height of the scroll area, not of its content: 479 is compact, 480 is
        // regular. It runs before the base class handles the resize, so the spacing and fonts are
        // already set by then.
        applyCompact(height() < 480);
        QScrollArea::resizeEvent(event);
    }

private:
    // Switches between the two sets of measures. Resizes that stay on the same side of the limit
    // return early, so dragging the window doesn't redo the layout at each step.
    void applyCompact(bool compact)
    {
        // m_compact starts out false, so the constructor's first call would look like no change;
        // m_applied lets that one through.
        if (m_applied && compact == m_compact)
            return;
        m_applied = true;
        m_compact = compact;
        const int padding = compact ? 16 : 20;
        m_column->setContentsMargins(0, padding, 0, padding);
        m_column->setSpacing(compact ? 16 : 24);
        // The flexible space is at least 8 points on a regular page and none on a compact one;
        // either way room to spare goes above and below, so a short page stays centred.
        const int flexible = compact ? 0 : 8;
        m_topSpace->changeSize(0, flexible, QSizePolicy::Minimum, QSizePolicy::Expanding);
        m_bottomSpace->changeSize(0, flexible, QSizePolicy::Minimum, QSizePolicy::Expanding);
        m_icon->setCompact(compact);
        m_title->setFont(compact ? AppTheme::Typography::displaySmall() : AppTheme::Typography::displayMedium());
        m_features->setContentsMargins(24, compact ? 0 : 12, 24, 0);
        // changeSize() doesn't inform the layout. Without this the column would go on using the
        // spacer sizes it has cached.
        m_column->invalidate();
    }

    QVBoxLayout* m_column;
    QSpacerItem* m_topSpace;
    QSpacerItem* m_bottomSpace;
    OnboardingIcon* m_icon;
    QLabel* m_title;
    QVBoxLayout* m_features;
    bool m_compact = false;
    bool m_applied = false;
};

} // namespace

// Content of the pages in display order: symbol, gradient colours, title, sentence, then pairs of
// symbol and text for the feature cards. The list is built at each call, so tr() uses the
// translation installed at that moment. The dots and the last-page test take their count from the
// page stack, so a page added here needs no change there.
std::vector<OnboardingPage> WelcomeOnboardingView::pages()
{
    return {
        {QStringLiteral("doc.richtext.fill"), {QColor(0, 122, 255), QColor(50, 173, 230)}, tr("Beautiful Writing"),
         tr("Draft your story, organize worldbuilding notes and export your manuscript, all without setting up AI."),
         {{QStringLiteral("textformat"), tr("Rich text editor")},
          {QStringLiteral("books.vertical"), tr("Worldbuilding and notes")},
          {QStringLiteral("square.and.arrow.up"), tr("Export when ready")}}},
        {QStringLiteral("sparkles"), {QColor(175, 82, 222), QColor(255, 45, 85)}, tr("AI-Powered Assistance"),
         tr("AI is optional. Keep writing without setup, bring your own cloud keys, or run local AI with Ollama."),
         {{QStringLiteral("wand.and.stars"), tr("Writing suggestions")},
          {QStringLiteral("text.bubble"), tr("Chat with AI")},
          {QStringLiteral("key"), tr("BYOK or local setup")}}},
        {QStringLiteral("books.vertical.fill"), {QColor(255, 149, 0), QColor(255, 59, 48)}, QStringLiteral("Mirefell"),
         tr("Professional tools to manage your story's characters, timeline, and relationships."),
         {{QStringLiteral("person.3.fill"), tr("Character profiles")},
          {QStringLiteral("calendar.day.timeline.left"), tr("Story timeline")},
          {QStringLiteral("point.3.connected.trianglepath.dotted"), tr("Relationship mapping")}}},
    };
}

// Builds every page and both button groups up front; later steps only show and hide them. setUpAI
// may be empty, in which case its button is not offered.
WelcomeOnboardingView::WelcomeOnboardingView(OnboardingManager& onboarding, std::function<void()> setUpAI, QWidget* parent)
    : QDialog(parent), m_onboarding(onboarding), m_setUpAIAction(std::move(setUpAI))
{
    setObjectName(QStringLiteral("WelcomeOnboardingView"));
    setWindowTitle(tr("Welcome to Mirefell"));
    setModal(true);
    setMinimumSize(560, 520);
    setMaximumSize(720, 720);
    resize(640, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new QStackedWidget(this);
    for (const OnboardingPage& page : pages())
        m_pages->addWidget(new OnboardingPageView(page, this));
    column->addWidget(m_pages, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(24, 16, 24, 16);
    bar->setSpacing(16);
    // The dots take their number from the stack, so the pages have to be added first.
    m_dots = new OnboardingPageDots(m_pages->count(), this);
    bar->addWidget(m_dots, 0, Qt::AlignHCenter);
    connect(m_dots, &OnboardingPageDots::pageSelected, this, &WelcomeOnboardingView::setCurrentPage);
    m_dontShowAgain = new OnboardingCheckBox(tr("Don't show this again"), this);
    bar->addWidget(m_dontShowAgain, 0, Qt::AlignHCenter);

    m_earlyButtons = new QWidget(this);
    auto* early = new QHBoxLayout(m_earlyButtons);
    early->setContentsMargins(0, 0, 0, 0);
    early->setSpacing(16);
    m_skip = new StyledButton(tr("Skip"), GhostButtonStyle{}, m_earlyButtons);
    m_next = new StyledButton(tr("Next"), PrimaryButtonStyle{}, m_earlyButtons);
    m_next->setSymbol(QStringLiteral("arrow.right"));
    m_next->setSymbolTrailing(true);
    early->addWidget(m_skip);
    early->addStretch(1);
    early->addWidget(m_next);
    bar->addWidget(m_earlyButtons);

    m_lastButtons = new QWidget(this);
    auto* last = new QVBoxLayout(m_lastButtons);
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(12);
    m_start = new StyledButton(tr("Start Writing"), PrimaryButtonStyle{}, m_lastButtons);
    m_start->setSymbol(QStringLiteral("arrow.right.circle.fill"));
    m_start->setSymbolTrailing(true); // the label, then where it leads
    m_setUpAI = new StyledButton(tr("Set Up AI Now"), GhostButtonStyle{}, m_lastButtons);
    m_setUpAI->setSymbol(QStringLiteral("sparkles"));
    m_setUpAI->setSymbolTrailing(true);
    // Set on the button itself, while refresh() shows and hides only the group around it, so a
    // button hidden here stays hidden on the last page.
    m_setUpAI->setVisible(bool(m_setUpAIAction));
    last->addWidget(m_start);
    last->addWidget(m_setUpAI);
    auto* note = new ThemeLabel(tr("AI setup is optional. You can skip it now and connect AI later from Settings."),
                                AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), m_lastButtons);
    note->setObjectName(QStringLiteral("aiSetupNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    last->addWidget(note);
    bar->addWidget(m_lastButtons);
    column->addLayout(bar);

    // No key presses a button by itself: Return on the focused button does nothing, so a
    // stray Return cannot skip the welcome or finish it.
    for (StyledButton* button : {m_skip, m_next, m_start, m_setUpAI}) {
        // A push button inside a QDialog is auto-default unless told otherwise, and the dialog
        // would click it on Return; both flags are cleared to rule that out.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_next, &QPushButton::clicked, this, [this] { setCurrentPage(m_currentPage + 1); });
    connect(m_skip, &QPushButton::clicked, this, &WelcomeOnboardingView::complete);
    connect(m_start, &QPushButton::clicked, this, &WelcomeOnboardingView::complete);
    // The welcome is recorded and the dialog accepted before the action runs, so whatever the
    // action opens doesn't come up behind a modal welcome. The check guards the call because an
    // empty std::function throws when invoked.
    connect(m_setUpAI, &QPushButton::clicked, this, [this] {
        complete();
        if (m_setUpAIAction)
            m_setUpAIAction();
    });
    // Brings the pages, dots, buttons and focus into line with m_currentPage before the dialog is
    // first shown.
    refresh();
}

// The way to change page for both Next and the dots. The index is clamped, so with three pages a
// request for 3 stays on 2 and one for -1 gives 0.
void WelcomeOnboardingView::setCurrentPage(int page)
{
    const int previous = m_currentPage;
    m_currentPage = std::clamp(page, 0, m_pages->count() - 1);
    // Has to come before refresh(): until then currentWidget() is still the outgoing page, which
    // is the one to capture. No fade starts if the page stays the same, the dialog is not visible
    // or motion is reduced.
    if (m_currentPage != previous && isVisible() && !AccessibilitySettings::shared().reduceMotion())
        crossFadeFrom(m_pages->currentWidget());
    refresh();
}

// The page that was shown fades out over the new one (ease-in-out), then goes.
void WelcomeOnboardingView::crossFadeFrom(QWidget* page)
{
    if (!page)
        return;
    // A quick second change drops the picture still fading from the first, and its animation with
    // it, so they don't pile up. m_pageFade has to read as null once a picture has deleted itself,
    // or it would be deleted twice.
    delete m_pageFade.data();
    auto* still = new QLabel(m_pages);
    still->setObjectName(QStringLiteral("onboardingPageFade"));
    // Lets clicks and scrolling pass through the picture to the page while the fade is running.
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A snapshot is faded instead of the page itself, so the real page can be switched at once and
    // keeps no graphics effect afterwards.
    still->setPixmap(page->grab());
    still->setGeometry(page->geometry());
    auto* opacity = new QGraphicsOpacityEffect(still);
    still->setGraphicsEffect(opacity);
    still->show();
    still->raise();
    const AnimationCurve curve = AppTheme::Animation::smooth;
    // The picture owns the animation and is the context of both connections, so deleting it at any
    // moment also ends the fade and no callback can touch a deleted effect.
    auto* fade = new QVariantAnimation(still);
    fade->setDuration(curve.durationMs());
    fade->setEasingCurve(curve.easingCurve());
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, still, [opacity](const QVariant& value) {
        opacity->setOpacity(value.toDouble());
    });
    connect(fade, &QVariantAnimation::finished, still, &QObject::deleteLater);
    m_pageFade = still;
    fade->start();
}

// Derives everything that depends on the page from m_currentPage and can be called repeatedly. The
// groups are shown and hidden before the focus is set, because a button in a hidden group could
// not take it yet.
void WelcomeOnboardingView::refresh()
{
    m_pages->setCurrentIndex(m_currentPage);
    const bool lastPage = m_currentPage == m_pages->count() - 1;
    m_dots->setCurrent(m_currentPage);
    m_dontShowAgain->setVisible(lastPage);
    m_earlyButtons->setVisible(!lastPage);
    m_lastButtons->setVisible(lastPage);
    (lastPage ? m_start : m_next)->setFocus();
}

// Shared end of Skip, Start Writing and Set Up AI Now. The manager is updated before accept(), so
// code reacting to the dialog's result finds the state already recorded.
void WelcomeOnboardingView::complete()
{
    m_onboarding.completeOnboarding();
    // The box is shown on the last page only but keeps its state: ticked there and followed by a
    // step back and Skip, it still counts. Left unticked, the startup setting is not touched.
    if (m_dontShowAgain->isChecked())
        m_onboarding.setShowOnStartup(false);
    accept();
}

void WelcomeOnboardingView::keyPressEvent(QKeyEvent* event)
{
    // The sheet closes only through its own buttons: an Escape pressed by chance would skip the
    // welcome for good.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace mirefell
