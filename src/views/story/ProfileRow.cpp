/*
 * Supplies a list of profiles and paints each row: avatar, name with pin, badges, aliases and a
 * completeness ring. The model holds record pointers and hands one out through a role; the
 * delegate's paint reads it back, so a row whose record is gone or deleted yields null and is left
 * blank. When a record's completeness changes, the next paint notices the new value and starts an
 * arc, and a timer then asks the viewport for repaints until no arc is running. The arc state is
 * kept by profile id rather than by row, so it survives a model reset or a reordering.
 */
#include "views/story/ProfileRow.h"

#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/CircularProgressView.h"
#include "views/story/StoryListScreen.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

ProfileListModel::ProfileListModel(Labeler labeler, QObject* parent)
    : QAbstractListModel(parent), m_labeler(std::move(labeler))
{
}

// The model keeps the pointers without owning them, and data() calls into a record even to learn
// that it is deleted. Each record must therefore stay allocated until the next call here replaces
// the list.
void ProfileListModel::setProfiles(const std::vector<EntityProfile*>& profiles)
{
    beginResetModel();
    m_profiles = profiles;
    endResetModel();
}

// Accepts any row number: the -1 of an invalid index, or of a failed rowOf(), gives null just as a
// row past the end does.
EntityProfile* ProfileListModel::profileAt(int row) const
{
    return row >= 0 && row < int(m_profiles.size()) ? m_profiles[std::size_t(row)] : nullptr;
}

int ProfileListModel::rowOf(const EntityProfile* profile) const
{
    for (std::size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i] == profile)
            return int(i);
    return -1;
}

// A flat list has children only under the invalid root index, so a valid parent must report 0.
int ProfileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_profiles.size());
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const
{
    EntityProfile* profile = profileAt(index.row());
    // A record can be deleted while its row is still listed; an empty value for each role keeps
    // its fields from being read until the list is set again.
    if (!profile || profile->isDeleted())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return profile->name();
    // The pointer travels as void*, so a reader must take it out as void* and cast it to exactly
    // EntityProfile*, as paint() does.
    case ProfileRole: return QVariant::fromValue<void*>(profile);
    case ScopeLabelRole: return m_labeler(*profile);
    case IdRole: return profile->id();
    default: return {};
    }
}

ProfileRowDelegate::ProfileRowDelegate(BatchState batch, QObject* parent)
    : QStyledItemDelegate(parent), m_batch(std::move(batch))
{
    // While an arc moves, the list is painted again at the display's pace.
    m_ringTick.setInterval(16);
    // A clock is ended by a paint, not by this tick. The repaint is requested before the stop, so
    // the list is painted once more at its final values after the last arc ends.
    connect(&m_ringTick, &QTimer::timeout, this, [this] {
        bool moving = false;
        for (const RingMotion& motion : std::as_const(m_rings))
            moving = moving || motion.clock.isValid();
        if (m_viewport)
            m_viewport->update();
        if (!moving || !m_viewport)
            m_ringTick.stop();
    });
}

// Gives the fraction to draw now, between 0 and 1, and records a change of target as a side effect
// of painting. For an arc from 0.40 to 0.80, a curve value of 0.5 draws 0.60; if the target then
// becomes 1.00, the new arc runs from 0.60, without a jump.
double ProfileRowDelegate::shownRingProgress(const QString& profileId, double progress) const
{
    auto it = m_rings.find(profileId);
    if (it == m_rings.end()) {
        // A profile seen for the first time starts at its value with no clock, so opening a list
        // doesn't animate its rings.
        m_rings.insert(profileId, RingMotion{progress, progress, {}});
        return progress;
    }
    RingMotion& motion = *it;
    const auto eased = [&motion] {
        if (!motion.clock.isValid())
            return motion.to;
        const double t = std::min(1.0, double(motion.clock.elapsed()) / CircularProgressView::motionMilliseconds);
        // Ending the clock here marks the arc as finished for the timer and makes later calls
        // return the target directly.
        if (t >= 1.0) {
            motion.clock.invalidate();
            return motion.to;
        }
        return motion.from + (motion.to - motion.from) * CircularProgressView::motionCurve().valueForProgress(t);
    };
    if (motion.to != progress) {
        if (AccessibilitySettings::shared().reduceMotion()) {
            motion = RingMotion{progress, progress, {}};
            return progress;
        }
        // Must be read before from, to and the clock are overwritten, since it is worked out from
        // the old arc.
        const double now = eased();
        motion.from = now;
        motion.to = progress;
        motion.clock.start();
        if (!m_ringTick.isActive())
            m_ringTick.start();
    }
    return eased();
}

QSize ProfileRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives a row its whole width, whatever width it had when the
    // rows were first measured (a remembered width would outlast the window's next resize).
    return {0, 68};
}

// The badge is dropped only for a profile without a series whose label is one of two exact texts.
// Rewording what the labeler returns would make the badge appear on those rows.
bool ProfileRowDelegate::showsScopeBadge(const EntityProfile& profile, const QString& scopeLabel)
{
    if (!profile.series() && (scopeLabel == QStringLiteral("This Document") || scopeLabel == QStringLiteral("This Book")))
        return false;
    return true;
}

// An empty result tells paint() to leave the role out; a role stored on a profile that isn't a
// character is ignored.
QString ProfileRowDelegate::roleLabel(const EntityProfile& profile)
{
    if (profile.type() != EntityType::character)
        return {};
    const auto role = profile.role();
    return role ? displayName(*role) : QString();
}

namespace {

// The painted row inside the item's rectangle, and where its completeness ring begins.
QRectF profileRowArea(const QRect& rect)
{
    return QRectF(rect).adjusted(4, 3, -4, -3);
}
double profileRingLeft(const QRectF& row)
{
    return row.right() - 8 - 36;
}

// A capsule badge; returns its width.
double paintBadge(QPainter& painter, double x, double centreY, const QString& text, const QColor& color, double fill)
{
    const QFont font = AppTheme::Typography::captionSmall();
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text) + 12;
    const QRectF box(x, centreY - metrics.height() / 2 - 2, width, metrics.height() + 4);
    QColor background = color;
    background.setAlphaF(fill);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter.fillPath(path, background);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
    return width;
}

} // namespace

// Repeats the ring and caption geometry of paint(), so the two must change together. For a 400 by
// 68 item at the origin, the row spans 4 to 396, the ring begins at 352 and the column covers x
// 348 to 392 and y 12 to 57.
QRect ProfileRowDelegate::completenessColumn(const QRect& rect)
{
    const QRectF row = profileRowArea(rect);
    const double ringLeft = profileRingLeft(row);
    const double centreY = row.center().y();
    // The caption under the ring is the column's widest part.
    return QRectF(ringLeft - 4, centreY - 22, 44, 45).toAlignedRect();
}

void ProfileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* profile = static_cast<EntityProfile*>(index.data(ProfileListModel::ProfileRole).value<void*>());
    // Returning before save() keeps the painter's save and restore calls paired.
    if (!profile)
        return;
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = profileRowArea(option.rect);
    // The batch callback may be empty, in which case the row is drawn as neither batching nor
    // picked.
    const auto [batching, picked] = m_batch ? m_batch(profile->id()) : std::pair<bool, bool>{false, false};

    // The row's own highlight: keyboard focus, or a batch pick.
    double x = StoryListScreen::paintRowFrame(painter, option, row, batching, picked);
    const double centreY = row.center().y();
    const QColor primary = AppTheme::Colors::textPrimary.resolve(palette);
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(palette);
    const QColor tertiary = AppTheme::Colors::textTertiary.resolve(palette);

    // Avatar.
    const QColor typeColor = StoryBibleColors::entityType(profile->typeRaw()).resolve(palette);
    const QRectF avatar(x, centreY - 24, 48, 48);
    QLinearGradient gradient(avatar.topLeft(), avatar.bottomRight());
    QColor from = typeColor, to = typeColor;
    from.setAlphaF(0.2);
    to.setAlphaF(0.1);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(avatar);
    SymbolIcon::paint(*painter, avatar.adjusted(14, 14, -14, -14), profile->displayIcon(), typeColor);
    x += 48 + 12;

    // The ring at the trailing edge.
    const double ringLeft = profileRingLeft(row);
    const double progress = double(profile->completenessScore()) / 100.0;
    // The timer has no view of its own, so the viewport is remembered while painting. Only one is
    // kept: with several views on one delegate, the last painted gets the ticks.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        m_viewport = view->viewport();
    CircularProgressView::paintRing(*painter, QRectF(ringLeft + 2, centreY - 22, 32, 32), progress, palette,
                                    shownRingProgress(profile->id(), progress));
    QFont tiny = AppTheme::Typography::system(8, QFont::Medium);
    painter->setFont(tiny);
    painter->setPen(tertiary);
    painter->drawText(QRectF(ringLeft - 4, centreY + 11, 44, 12), Qt::AlignHCenter | Qt::AlignTop,
                      QCoreApplication::translate("mirefell::ProfileRow", "Profile"));

    // Text column.
    const double textRight = ringLeft - 12;
    const QStringList aliases = profile->aliases();
    const double lineGap = 4;
    QFont nameFont = AppTheme::Typography::bodySmall();
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF smallMetrics(AppTheme::Typography::captionSmall());
    const double badgeHeight = smallMetrics.height() + 4;
    // The block is measured before drawing so that two lines, or three with aliases, sit centred
    // on the row.
    const double total = nameMetrics.height() + lineGap + badgeHeight + (aliases.isEmpty() ? 0 : lineGap + smallMetrics.height());
    double y = centreY - total / 2;

    painter->setFont(nameFont);
    painter->setPen(primary);
    // The 16 held back is the pin's 6 gap plus its 10 width, reserved even when unpinned. The
    // lower bound of 0 covers a row too narrow for any text.
    const QString name = nameMetrics.elidedText(profile->name(), Qt::ElideRight, std::max(0.0, textRight - x - 16));
    painter->drawText(QRectF(x, y, textRight - x, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (profile->isPinned()) {
        // Measured from the shortened name, so the pin follows the text as drawn.
        const double pinX = x + nameMetrics.horizontalAdvance(name) + 6;
        SymbolIcon::paint(*painter, QRectF(pinX, y + nameMetrics.height() / 2 - 5, 10, 10), u"pin.fill",
                          AppTheme::Colors::warning.resolve(palette));
    }
    y += nameMetrics.height() + lineGap;

    double bx = x;
    const double badgeCentre = y + badgeHeight / 2;
    bx += paintBadge(*painter, bx, badgeCentre,
                     displayName(profile->type()), typeColor, 0.1)
        + 4;
    if (const QString role = roleLabel(*profile); !role.isEmpty()) {
        // Set again because paintBadge() leaves its own font and pen on the painter.
        painter->setFont(AppTheme::Typography::captionSmall());
        painter->setPen(tertiary);
        const double w = smallMetrics.horizontalAdvance(role);
        painter->drawText(QRectF(bx, y, w + 2, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter, role);
        bx += w + 4;
    }
    const QString scopeLabel = index.data(ProfileListModel::ScopeLabelRole).toString();
    if (showsScopeBadge(*profile, scopeLabel)) {
        const QColor scopeColor = profile->series() ? AppTheme::Colors::accent.resolve(palette) : secondary;
        paintBadge(*painter, bx, badgeCentre, scopeLabel, scopeColor, 0.12);
    }
    y += badgeHeight;
    if (!aliases.isEmpty()) {
        y += lineGap;
        painter->setFont(AppTheme::Typography::captionSmall());
        painter->setPen(tertiary);
        const QString text = QCoreApplication::translate("mirefell::ProfileRow", "aka: ") + aliases.join(QStringLiteral(", "));
        painter->drawText(QRectF(x, y, textRight - x, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(text, Qt::ElideRight, textRight - x));
    }
    painter->restore();
}

} // namespace mirefell
