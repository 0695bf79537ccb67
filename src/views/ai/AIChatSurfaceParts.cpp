/*
 * Builds and animates the widgets of an AI chat surface: proposal cards, message bubbles, the send
 * button, the scroll area, export dialogs and a set of custom-painted labels and buttons. A
 * proposal refresh runs through several helpers here: ChatFocusKeeper is constructed before the
 * cards change, rebuildProposalCards swaps them, settleProposalSection smooths the change in
 * height, and ChatFocusKeeper::settle then hands keyboard focus on. Animations go through
 * AppAccessibility or check the reduce-motion setting, and the end state is applied directly when
 * nothing is to move. The painted widgets resolve theme colours inside paintEvent, so a repaint is
 * enough to pick up a changed theme.
 */
#include "views/ai/AIChatSurfaceParts.h"

#include "models/ai/AIProposal.h"
#include "models/ai/ChatMessage.h"
#include "theme/AIChatTextSize.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIProposalCardView.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/export/DataExportShareSheet.h"
#include "views/ai/AIShareSheet.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace mirefell {

// Zero and negative counts give a null string, which matches showUnreadableProposals hiding the
// line for the same counts. One has a sentence of its own because the plural form would read
// wrongly: 1 gives "1 suggestion could not be read." and 3 gives "3 suggestions could not be
// read."
QString unreadableProposalsText(qint64 count)
{
    if (count <= 0)
        return QString();
    if (count == 1)
        return QCoreApplication::translate("AIChatSurfaceParts", "1 suggestion could not be read.");
    return QCoreApplication::translate("AIChatSurfaceParts", "%1 suggestions could not be read.").arg(count);
}

// The line starts empty and hidden, and has no parent, so the caller has to place it in a layout.
// showUnreadableProposals fills it and reveals it later.
QLabel* makeUnreadableProposalsLine(const QString& objectName)
{
    auto* line = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setVisible(false);
    return line;
}

void showUnreadableProposals(QLabel* line, qint64 count)
{
    line->setText(unreadableProposalsText(count));
    line->setVisible(count > 0);
}

// The colour is resolved once and stored in the palette as a plain colour, so this has to be
// called again when the theme changes. The reference widget, when given, decides how the colour
// resolves while the palette of the other widget is the one changed. WindowText serves labels and
// ButtonText serves buttons, so one call suits both.
void setAIChatTextColor(QWidget* widget, ThemeColor color, const QWidget* reference)
{
    const QWidget* from = reference ? reference : widget;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(from));
    palette.setColor(QPalette::ButtonText, color.resolve(from));
    widget->setPalette(palette);
}

// Fades the widget in from fully transparent through a temporary opacity effect. Setting that
// effect deletes whatever graphics effect the widget had before. With reduced motion nothing is
// touched and the widget simply shows.
void aiSpringIn(QWidget* widget)
{
    if (AccessibilitySettings::shared().reduceMotion())
        return;
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.0);
    widget->setGraphicsEffect(fade);
    QPropertyAnimation* spring = AppAccessibility::motionAwareAnimation(fade, "opacity", 1.0, aiProposalSpring);
    // Without an animation nothing would ever raise the opacity from 0, so the effect has to go at
    // once or the widget would stay invisible.
    if (!spring) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // The effect owns the animation, so it goes after the animation has finished signalling, and
    // only if no newer fade has taken its place.
    QObject::connect(spring, &QAbstractAnimation::finished, widget, [widget, fade = QPointer(fade)] {
        QMetaObject::invokeMethod(widget, [widget, fade] {
            if (fade && widget->graphicsEffect() == fade)
                widget->setGraphicsEffect(nullptr);
        }, Qt::QueuedConnection);
    });
}

// Finds the animation by object name among the direct children of the target, for example
// "mirefell-motion-aware-opacity" for the property "opacity". The prefix must stay the same as the
// name the animation was given when it was created. For a fade the target is the opacity effect,
// not the widget that carries it. No match counts as not animating.
bool aiChatIsAnimating(QObject* target, const char* property)
{
    auto* running = target->findChild<QPropertyAnimation*>(QStringLiteral("mirefell-motion-aware-")
                                                               + QString::fromLatin1(property),
                                                           Qt::FindDirectChildrenOnly);
    return running && running->state() == QAbstractAnimation::Running;
}

// Shows or hides a widget with a fade, keeping one opacity effect on it for reuse, unlike
// aiSpringIn, which removes its effect. When fading out, the widget stays visible and keeps its
// place in the layout until the fade has ended.
void aiFadeVisible(QWidget* widget, bool shown, AnimationCurve curve)
{
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // In a window that is not on screen nobody would see the fade, so the visibility is set
    // directly, as it is for reduced motion. The effect is switched off first so that no
    // half-faded opacity is left on the widget.
    if (!widget->window()->isVisible() || AccessibilitySettings::shared().reduceMotion()) {
        if (fade)
            fade->setEnabled(false);
        AppAccessibility::motionAwareAnimation(fade, "opacity", shown ? 1.0 : 0.0, std::nullopt);
        widget->setVisible(shown);
        return;
    }
    if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        // Created switched off so that the check below treats it as not fading and sets its
        // starting opacity. Otherwise the fade would begin at Qt's default of 0.7.
        fade->setEnabled(false);
        widget->setGraphicsEffect(fade);
    }
    // The effect only while it fades: painting through it costs a pass.
    if (!fade->isEnabled())
        fade->setOpacity(widget->isHidden() ? 0.0 : 1.0);
    // An effect that was already on is in the middle of a fade, and its opacity was left alone
    // above. A hide that is reversed at 0.4 therefore climbs from 0.4 to 1 without a jump.
    fade->setEnabled(true);
    if (shown)
        widget->setVisible(true);
    QPropertyAnimation* animation = AppAccessibility::motionAwareAnimation(fade, "opacity", shown ? 1.0 : 0.0, curve);
    const auto settle = [widget, fade, shown] {
        fade->setEnabled(false);
        widget->setVisible(shown);
    };
    if (animation)
        QObject::connect(animation, &QAbstractAnimation::finished, widget, settle);
    else
        settle();
}

// Construct this before the contents of the area are hidden or replaced. If focus is inside the
// area it is parked on the area itself, because Qt would otherwise pass it to some other widget as
// soon as the focused child is hidden. If focus is elsewhere, or the area is null, nothing is held
// and settle does nothing.
ChatFocusKeeper::ChatFocusKeeper(QWidget* area) : m_area(area)
{
    QWidget* focused = QApplication::focusWidget();
    m_held = area && focused && (focused == area || area->isAncestorOf(focused));
    if (!m_held)
        return;
    m_previous = focused;
    if (focused != area && area->isVisible())
        area->setFocus(Qt::OtherFocusReason);
}

// Call this after the new contents are in place. The candidates are tried in order, so put the
// preferred one first. Null entries are skipped, but the others must still point to live widgets.
void ChatFocusKeeper::settle(const std::vector<QWidget*>& candidates) const
{
    if (!m_held || !m_area)
        return;
    // Only a focus that is still parked here is moved on: the author may have gone elsewhere.
    QWidget* focused = QApplication::focusWidget();
    // No focus at all passes this test too, so focus that was lost during the rebuild is also
    // handed on.
    if (focused && focused != m_area && !m_area->isAncestorOf(focused))
        return;
    for (QWidget* candidate : candidates)
        if (candidate && candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    // Nothing left to press: the message field of the chat the card sits in.
    for (QWidget* ancestor = m_area->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        for (AIChatInputField* field : ancestor->findChildren<AIChatInputField*>())
            if (field->isVisible() && field->isEnabled()) {
                // The search goes outward from the area, so the field under the nearest ancestor
                // that has a usable one wins. If none is found, focus stays where it is.
                field->setFocus(Qt::OtherFocusReason);
                return;
            }
}

// Brings the cards in line with the pending proposals and returns whether anything was rebuilt.
// Only the ids and their order are compared, so a proposal that keeps its id and place does not
// cause a rebuild. makeCard must not return null, since the card is put into the layout and may be
// faded in straight away.
bool rebuildProposalCards(QVBoxLayout* cards, QStringList& shownIDs, const std::vector<AIProposal>& pending,
                          bool fadeNew, const std::function<AIProposalCardView*(const AIProposal&)>& makeCard)
{
    QStringList ids;
    for (const AIProposal& proposal : pending)
        ids << proposal.id;
    if (ids == shownIDs)
        return false;
    // The old ids are kept to tell new cards from known ones. With a and b shown and b and c
    // pending, both cards are made again but only c fades in.
    const QStringList before = std::exchange(shownIDs, ids);
    while (QLayoutItem* item = cards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Taking an item out of the layout leaves its widget a visible child of the parent, so
            // it is hidden at once. Deletion is deferred because the rebuild may have been started
            // by a signal from that very card.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands ownership of the layout item to the caller, and deleting the item does not
        // delete its widget.
        delete item;
    }
    for (const AIProposal& proposal : pending) {
        AIProposalCardView* card = makeCard(proposal);
        cards->addWidget(card);
        if (fadeNew && !before.contains(proposal.id))
            aiSpringIn(card);
    }
    return true;
}

// Returns the cards in layout order. Spacers, nested layouts and widgets of other types fail the
// cast and are skipped.
std::vector<AIProposalCardView*> proposalCardsIn(QVBoxLayout* cards)
{
    std::vector<AIProposalCardView*> found;
    for (int index = 0; index < cards->count(); ++index)
        if (auto* card = qobject_cast<AIProposalCardView*>(cards->itemAt(index)->widget()))
            found.push_back(card);
    return found;
}

// The caller has to record the visibility and height before rebuilding the cards, as neither can
// be recovered afterwards. A section that was not shown before fades in, one that shrank closes up
// gradually, and one that grew or kept its height is left to the layout.
void settleProposalSection(QWidget* section, bool shownBefore, int heightBefore)
{
    if (!section->isVisible())
        return;
    if (!shownBefore) {
        aiSpringIn(section);
        return;
    }
    // A floor under the section while it closes up, released at the end.
    const int toHeight = section->sizeHint().height();
    if (toHeight >= heightBefore || AccessibilitySettings::shared().reduceMotion())
        return;
    // The minimum height starts at the old height, so the section does not collapse in one step.
    // From 300 to a wanted 180 it moves from 300 to 180 and is then reset to 0. Left at 180, it
    // would keep the section from shrinking further later on.
    section->setMinimumHeight(heightBefore);
    if (QPropertyAnimation* spring =
            AppAccessibility::motionAwareAnimation(section, "minimumHeight", toHeight, aiProposalSpring))
        QObject::connect(spring, &QAbstractAnimation::finished, section, [section] { section->setMinimumHeight(0); });
    else
        section->setMinimumHeight(0);
}

// m_blend runs from 0, the previous look, to 1, the current look, and paintEvent mixes the two by
// it.
AIChatSendButton::AIChatSendButton(QWidget* parent)
    : QToolButton(parent)
    , m_fade(new QVariantAnimation(this))
{
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(AnimationCurve::easeInOut(0.2).durationMs());
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_blend = value.toDouble();
        update();
    });
}

void AIChatSendButton::setLook(bool streaming, bool hasText)
{
    // Repeated calls with the same look, such as one for each typed character, must not restart
    // the fade.
    if (streaming == m_streaming && hasText == m_hasText)
        return;
    // From what shows now: mid-fade, the nearer of the two looks.
    m_fromStreaming = m_blend < 0.5 ? m_fromStreaming : m_streaming;
    // This has to happen before the current look is overwritten below. At a blend of 0.3 the old
    // starting look still dominates and is kept, while at 0.7 the look being faded to becomes the
    // new starting point.
    m_fromHasText = m_blend < 0.5 ? m_fromHasText : m_hasText;
    m_streaming = streaming;
    m_hasText = hasText;
    m_fade->stop();
    if (!isVisible() || AccessibilitySettings::shared().reduceMotion()) {
        m_blend = 1.0;
    } else {
        m_blend = 0.0;
        m_fade->start();
    }
    update();
}

// The policy starts as off and is afterwards switched only between off and on by settleScrollBar,
// so the bar never depends on Qt's own as-needed logic.
AIChatScrollArea::AIChatScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The bar is settled before the base class handles the request, so the content is then laid out
// with the bar already decided.
bool AIChatScrollArea::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        settleScrollBar();
    return QScrollArea::event(event);
}

void AIChatScrollArea::showEvent(QShowEvent* event)
{
    // The messages may have changed while it was hidden (nothing asks for a layout then).
    settleScrollBar();
    QScrollArea::showEvent(event);
}

void AIChatScrollArea::resizeEvent(QResizeEvent* event)
{
    settleScrollBar();
    QScrollArea::resizeEvent(event);
}

// Decides from the height of the messages whether the vertical bar is needed. It does nothing
// without a content widget and layout, when the content is not resized with the view, or while a
// policy change made here is still in progress.
void AIChatScrollArea::settleScrollBar()
{
    QWidget* content = widget();
    QLayout* layout = content ? content->layout() : nullptr;
    if (!layout || !widgetResizable() || m_settling)
        return;
    // As Qt::ScrollBarAsNeeded: measured at the width of the moment (less the bar while it is
    // shown), the bar shows when the messages do not fit the view without it.
    const QSize view = maximumViewportSize();
    const QMargins margins = layout->contentsMargins() + content->contentsMargins();
    const int width = view.width() - margins.left() - margins.right();
    int room = view.height() - margins.top() - margins.bottom();
    const int spacing = std::max(0, layout->spacing());
    bool first = true;
    bool taller = false;
    // Measures from the newest message upwards and stops once the room is used up, so a long chat
    // costs about one screenful of measuring. With 580 of room, spacing 8 and heights of 300, 250
    // and 100 from the bottom, the room goes to 280, 22 and -86, and the bar is needed. Exactly 0
    // still fits.
    for (int index = layout->count() - 1; index >= 0 && !taller; --index) {
        QLayoutItem* item = layout->itemAt(index);
        // Hidden widgets and spacers take no room here and must not add a gap either.
        if (item->isEmpty())
            continue;
        room -= (item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height()) + (first ? 0 : spacing);
        first = false;
        taller = room < 0;
    }
    const Qt::ScrollBarPolicy policy = taller ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (policy == verticalScrollBarPolicy())
        return;
    // Showing or hiding the bar resizes the view, which comes back here: the need is settled
    // for this change. (A message whose height at the other width is not known afresh yet is
    // measured again when its own layout is done, which asks for this one again.)
    m_settling = true;
    setVerticalScrollBarPolicy(policy);
    m_settling = false;
}

// Gives a fresh row the width the list is going to give it, so that anything measured before the
// next layout pass uses the right wrapping width. A host 400 wide with margins of 16 on both sides
// gives 368. The width never drops below 1, and the height is left unchanged.
void aiChatSizeNewRow(QWidget* row, const QLayout* list)
{
    const QWidget* host = list->parentWidget();
    if (!host || !host->isVisible())
        return; // laid out by the list before it shows
    const QMargins margins = list->contentsMargins();
    row->resize(std::max(1, host->contentsRect().width() - margins.left() - margins.right()), row->height());
}

// The order in which things are added decides the side: the assistant's avatar goes before the
// text column and the user's after it. A message that is neither gets no avatar and the result is
// null, so callers have to check it. The column takes all the spare width.
AIChatAvatar* placeChatMessageAvatar(QHBoxLayout* row, QVBoxLayout* column, const ChatMessage& message, int diameter,
                                     int symbolSize)
{
    AIChatAvatar* avatar = nullptr;
    if (message.isAssistant()) {
        avatar = new AIChatAvatar(AIChatAvatar::Kind::assistant, diameter, symbolSize);
        row->addWidget(avatar, 0, Qt::AlignTop);
    }
    row->addLayout(column, 1);
    if (message.isUser()) {
        avatar = new AIChatAvatar(AIChatAvatar::Kind::author, diameter, symbolSize);
        row->addWidget(avatar, 0, Qt::AlignTop);
    }
    return avatar;
}

// Only the role of the message is used here. The markdown view is created empty and returned
// through the last parameter, and the caller sets its text. The bubble has no parent yet, so the
// caller owns it until it is placed, while the view belongs to the bubble.
RoundedCornerFrame* makeChatMessageTextBubble(const ChatMessage& message, double radius, RectCorner corners,
                                              const QMargins& margins, const QFont& body, AIChatTextSize size,
                                              MarkdownMessageView*& markdown)
{
    const bool isUser = message.isUser();
    auto* bubble = new RoundedCornerFrame(isUser ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary,
                                          radius, corners);
    if (isUser)
        bubble->setGradientEnd(AppTheme::Colors::primaryAction.withOpacity(0.92));
    auto* layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(margins);
    markdown = new MarkdownMessageView(QString(), isUser);
    markdown->setChatTextSize(size);
    markdown->setHostStyle(body, isUser ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textPrimary);
    layout->addWidget(markdown);
    return bubble;
}

void AIChatSendButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At a blend of 0.25 the previous look is drawn at 0.75 and the new one over it at 0.25. Once
    // the blend reaches 1 only the current look is painted, at full opacity.
    if (m_blend < 1.0) {
        painter.setOpacity(1.0 - m_blend);
        paintLook(painter, m_fromStreaming, m_fromHasText);
        painter.setOpacity(m_blend);
    }
    paintLook(painter, m_streaming, m_hasText);
}

void AIChatSendButton::setSymbolSizes(double stop, double send)
{
    m_stopSymbolSize = stop;
    m_sendSymbolSize = send;
    update();
}

// Streaming takes precedence over text, so the button offers stop even when something has been
// typed meanwhile. The circle is inset by one pixel to keep its smoothed edge inside the widget.
void AIChatSendButton::paintLook(QPainter& painter, bool streaming, bool hasText)
{
    painter.setPen(Qt::NoPen);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (streaming) {
        painter.setBrush(AppTheme::Colors::error.resolve(this));
    } else if (hasText) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
        gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(AppTheme::Colors::textTertiary.resolve(this));
    }
    painter.drawEllipse(bounds);
    const double size = streaming ? m_stopSymbolSize : m_sendSymbolSize;
    SymbolIcon::paint(painter, QRectF(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size),
                      streaming ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"), Qt::white);
}

void AISuggestionsBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it crisp and
    // stops the widget edge from cutting it in half.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, AppTheme::Colors::warning.withOpacity(0.08).resolve(this));
    painter.setPen(QPen(AppTheme::Colors::warning.withOpacity(0.2).resolve(this), 1));
    painter.drawPath(path);
}

// The padding is set as contents margins, so the label's own size hint includes it and paintEvent
// can centre the text in contentsRect. The fixed size policy keeps a layout from stretching the
// pill.
AISuggestionsPill::AISuggestionsPill(ThemeColor foreground, ThemeColor background, int horizontal, int vertical)
    : m_foreground(foreground), m_background(background)
{
    setTextStyleFont(this, AppTheme::Typography::captionSmall);
    setContentsMargins(horizontal, vertical, horizontal, vertical);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AISuggestionsPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF bounds(rect());
    path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(path, m_background.resolve(this));
    painter.setPen(m_foreground.resolve(this));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

AIGradientCapsuleButton::AIGradientCapsuleButton(const QString& symbol, const QString& text)
    : QPushButton(text), m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Has to agree with the positions used in paintEvent: 20 of padding at each end, a symbol up to
// one line high and a gap of 6. Text 100 wide in a font 20 high gives 166 by 36.
QSize AIGradientCapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + metrics.height() + 6 + 40, metrics.height() + 16);
}

void AIGradientCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disabled look is tested first, so it wins over the pressed one. The opacity stays set
    // for everything painted below, the symbol and text included.
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    QPainterPath path;
    const QRectF bounds(rect());
    path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
    gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
    painter.fillPath(path, gradient);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawPath(path);
    }
    const QFontMetrics metrics(font());
    const double side = metrics.height() * 0.9;
    SymbolIcon::paint(painter, QRectF(20, (height() - side) / 2, side, side), m_symbol, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // For a font height of 20 the symbol is 18 wide, so the text starts at 44. In a button 166
    // wide it gets 122, which reaches the right edge and leaves text of 100 with room to spare.
    painter.drawText(QRectF(20 + side + 6, 0, width() - 26 - side, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

AIEmptyStateEmblem::AIEmptyStateEmblem(int diameter, int symbolSize) : m_symbolSize(symbolSize)
{
    setFixedSize(diameter, diameter);
}

void AIEmptyStateEmblem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.withOpacity(0.15).resolve(this));
    gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.withOpacity(0.15).resolve(this));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(rect()));
    // The symbol painted with the same gradient at full strength: drawn as a mask, then the
    // gradient kept only where the mask is.
    const double offset = (width() - m_symbolSize) / 2.0;
    const double ratio = devicePixelRatioF();
    // Rounded up to whole device pixels so that the symbol is not cut off at fractional scales. A
    // symbol of 21 at a ratio of 1.5 needs 31.5 and gets 32.
    const int side = int(std::ceil(m_symbolSize * ratio));
    QImage symbol(side, side, QImage::Format_ARGB32_Premultiplied);
    symbol.setDevicePixelRatio(ratio);
    symbol.fill(Qt::transparent);
    {
        QPainter mask(&symbol);
        mask.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(0, 0, m_symbolSize, m_symbolSize);
        // Black only supplies coverage here, as the gradient below replaces the colour.
        SymbolIcon::paint(mask, frame, u"sparkles", Qt::black);
        // SourceIn keeps the gradient only where the image already has coverage, so it must be set
        // after the symbol is painted. It is done in a separate image because on the widget itself
        // the circle behind would count as coverage too.
        mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient ink(frame.topLeft(), frame.bottomRight());
        ink.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
        ink.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
        mask.fillRect(frame, ink);
    }
    painter.drawImage(QPointF(offset, offset), symbol);
}

// The label starts empty and is handed back through the last parameter for the caller to fill. It
// belongs to the row, so the pointer is valid only as long as the row is. Long notices wrap up to
// three lines.
QWidget* aiChatNoticeRow(const QString& symbol, ThemeColor color, QLabel*& label)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 11, color), 0, Qt::AlignTop);
    auto* text = new ThemeLabel(QString(), color);
    text->setWordWrap(true);
    text->setMaximumLines(3);
    label = text;
    layout->addWidget(text, 1);
    return row;
}

// Returns at once, and the answer arrives later through the callback: a format for one of the
// export buttons, or no value when the dialog is cancelled or closed. The box deletes itself after
// it finishes, so a caller that keeps the returned pointer should guard it.
QMessageBox* openChatExportOptions(QWidget* parent, const QString& objectName,
                                   std::function<void(std::optional<ai::ChatExportService::ExportFormat>)> finished)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("AIChatExport", source); };
    auto* box = new QMessageBox(QMessageBox::NoIcon, text("Export Chat"), text("Export Chat"), QMessageBox::NoButton,
                                parent);
    box->setObjectName(objectName);
    QPushButton* markdown = box->addButton(text("Export as Markdown"), QMessageBox::ActionRole);
    QPushButton* json = box->addButton(text("Export as JSON"), QMessageBox::ActionRole);
    box->addButton(text("Cancel"), QMessageBox::RejectRole);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, markdown, json, finished = std::move(finished)] {
        QAbstractButton* clicked = box->clickedButton();
        // Deferred because this code runs inside a signal of the box. The box stays valid for the
        // rest of the handler.
        box->deleteLater();
        std::optional<ai::ChatExportService::ExportFormat> format;
        if (clicked == markdown)
            format = ai::ChatExportService::ExportFormat::markdown;
        else if (clicked == json)
            format = ai::ChatExportService::ExportFormat::json;
        if (finished)
            finished(format);
    });
    box->open();
    return box;
}

void showExportedChat(QWidget* parent, const QString& path, bool assistantShareSheet, QPointer<QDialog>& sheet)
{
    // At most one sheet exists per pointer: an earlier one is destroyed immediately, and a null
    // pointer is harmless to delete. The QPointer also clears itself if the sheet is destroyed
    // elsewhere.
    delete sheet;
    const QVariantList items{QUrl::fromLocalFile(path)};
    if (assistantShareSheet)
        sheet = new AIShareSheet(items, parent);
    else
        sheet = new DataExportShareSheet(items, parent);
    sheet->open();
}

AIChatCompactionCard::AIChatCompactionCard(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("arrow.triangle.branch"), 14, AppTheme::Colors::accent), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeLabel(tr("Chat compressed"), AppTheme::Colors::textPrimary,
                                    AppTheme::Typography::captionSemibold));
    auto* body = new ThemeLabel(tr("This chat was compacted into a fresh thread. Continue here and your "
                                   "previous context will still be used."),
                                AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall);
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
}

// The card is meant for the start of a continued chat. It needs a summary that is not empty, no
// older messages and fewer than five shown, so it still applies with 4 messages and disappears
// with the fifth.
bool AIChatCompactionCard::applies(const std::optional<QString>& carryForwardSummary, bool hasOlderMessages,
                                   std::size_t shown)
{
    return carryForwardSummary && !carryForwardSummary->isEmpty() && !hasOlderMessages && shown < 5;
}

void AIChatCompactionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, AppTheme::Colors::accentBackground.resolve(this));
    painter.setPen(QPen(AppTheme::Colors::accent.withOpacity(0.18).resolve(this), 1));
    painter.drawPath(path);
}

AIGradientTitle::AIGradientTitle(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextStyleFont(this, AppTheme::Typography::headlineSemibold);
    setWordWrap(false);
}

QColor AIGradientTitle::startColor() const
{
    return AppTheme::Colors::aiGradientStart.resolve(this);
}

QColor AIGradientTitle::endColor() const
{
    return AppTheme::Colors::aiGradientEnd.resolve(this);
}

// A symbol of 15.5 with a gap of 4 reserves a margin of 20. An empty name removes the symbol, its
// size and the margin, whatever size and gap are passed.
void AIGradientTitle::setSymbol(const QString& symbol, double size, int gap)
{
    m_symbol = symbol;
    m_symbolSize = symbol.isEmpty() ? 0 : size;
    // The symbol sits in the leading margin, so the label's own size takes it in.
    setContentsMargins(symbol.isEmpty() ? 0 : int(std::ceil(size)) + gap, 0, 0, 0);
    update();
}

void AIGradientTitle::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // Capped at the available width because the elided text can measure slightly wider than the
    // room it was fitted to.
    const int textWidth = std::min(area.width(), fontMetrics().horizontalAdvance(shown));
    // Symbol and letters are drawn opaque, then filled with the gradient where they are.
    const qreal ratio = devicePixelRatioF();
    QImage drawn(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter shapes(&drawn);
        shapes.setRenderHint(QPainter::Antialiasing);
        shapes.setRenderHint(QPainter::TextAntialiasing);
        shapes.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_symbol.isEmpty())
            SymbolIcon::paint(shapes, QRectF(0, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize), m_symbol,
                              Qt::white);
        shapes.setPen(Qt::white);
        shapes.setFont(font());
        shapes.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
        shapes.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The gradient ends where the text ends, not at the edge of the label, so a short title
        // still runs through both colours. With a margin of 20 and text 100 wide it ends at 120
        // even in a label 300 wide. The minimum of 1 keeps the gradient from having no length when
        // there is no text.
        QLinearGradient gradient(0, 0, std::max(1, area.left() + textWidth), 0);
        gradient.setColorAt(0, startColor());
        gradient.setColorAt(1, endColor());
        shapes.fillRect(rect(), gradient);
    }
    QPainter(this).drawImage(QPoint(0, 0), drawn);
}

// Maximum lets the button shrink below its size hint in a tight row but never grow beyond it. The
// hover attribute makes Qt repaint on enter and leave, which the wash in paintEvent relies on.
SessionTitleButton::SessionTitleButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The room subtracts the same parts that sizeHint adds, so at its full width the title fits
// exactly. Below that it is elided, and the room is kept from going negative when the button is
// narrower than its fixed parts.
QString SessionTitleButton::shownText() const
{
    const int room = width() - 2 * inset - chevronGap - chevronSide;
    // elidedText measures a little wider than horizontalAdvance, which sizes the button: a
    // title given all the room it asked for is shown whole.
    if (fontMetrics().horizontalAdvance(text()) <= room)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

QSize SessionTitleButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {2 * inset + metrics.horizontalAdvance(text()) + chevronGap + chevronSide,
            std::max(metrics.height(), chevronSide) + 2 * inset};
}

// Narrowest useful width: just an ellipsis and the chevron. The height is the same as in sizeHint,
// so shrinking affects the title only.
QSize SessionTitleButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {2 * inset + metrics.horizontalAdvance(QChar(0x2026)) + chevronGap + chevronSide, sizeHint().height()};
}

// The base class paints nothing here, so the pressed, hover and focus states all have to be drawn
// by hand. Pressing doubles the strength of the hover wash.
void SessionTitleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = AppTheme::Colors::textSecondary.resolve(this);
    if (isDown() || underMouse()) {
        QColor wash = colour;
        wash.setAlphaF(isDown() ? 0.16 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QString shown = shownText();
    const QRect textArea(inset, 0, fontMetrics().horizontalAdvance(shown), height());
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // The chevron follows the end of the shown text, not the right edge of the button.
    // QRect::right() is the last column inside the rectangle, hence the added 1: text starting at
    // 6 and 80 wide has a right() of 85 and ends at 86.
    const QRect chevron(textArea.right() + 1 + chevronGap, (height() - chevronSide) / 2, chevronSide, chevronSide);
    icon().paint(&painter, chevron);
    if (hasFocus()) {
        QPen focus(AppTheme::Colors::accent.resolve(this));
        focus.setWidth(1);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

} // namespace mirefell
