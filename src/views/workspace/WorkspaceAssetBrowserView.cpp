/*
 * Shows the assets of one scope as cards, with a storage notice, kind filters and an empty state.
 * The browser's refresh() is the hub: it reads and sorts the matching records, pairs each with its
 * availability and hands the pairs to the grid, whose cards send clicks back to the browser. Files
 * can arrive without a record changing, so a counter raised by raiseAvailabilityRefresh() enters
 * the cards' thumbnail keys and makes them look again. Cards are measured and painted by one
 * layout function, and thumbnails are decoded on a worker thread, then taken over on the GUI
 * thread.
 */
#include "views/workspace/WorkspaceAssetBrowserView.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/RoundedBox.h"
#include "views/home/HomeComponents.h"
#include "views/workspace/WorkspaceAssetCardGrid.h"
#include "views/workspace/WorkspaceAssetEditorSheet.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QCollator>
#include <QContextMenuEvent>
#include <QCache>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <numeric>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

constexpr int minimumCardWidth = WorkspaceAssetCardGrid::minimumCardWidth;

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// Asks the icon for a pixmap in logical size plus the widget's pixel ratio, so the symbol stays
// sharp on a dense screen. `widget` must not be null; it also serves to resolve the colour.
void paintSymbol(QPainter& painter, const QString& symbol, const QRectF& rect, ThemeColor color, const QWidget* widget)
{
    const QIcon icon = SymbolIcon::icon(symbol, color.resolve(widget));
    const QSize side(int(rect.width()), int(rect.height()));
    painter.drawPixmap(rect.topLeft(), icon.pixmap(side, widget->devicePixelRatioF()));
}

// Lays text out in at most `lines` lines of `width`, the last one elided; returns its height.
double drawWrapped(QPainter* painter, const QString& text, const QFont& font, const QPointF& origin, double width,
                   int lines, const QColor& color)
{
    const QFontMetricsF metrics(font);
    // Measuring only: a single line, or text that fits on one, takes one line height (text
    // layout is dear, and hundreds of cards are measured).
    if (!painter) {
        const bool breaks = text.contains(u'\n') || text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator);
        if (lines <= 1 || (!breaks && metrics.horizontalAdvance(text) <= width))
            return metrics.height();
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    int start = 0;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the text that is left, with line breaks turned into
        // spaces, and ends it in an ellipsis if it is too wide. With two lines, a title that needs
        // four shows its first line as wrapped and the rest cut short on the second.
        if (i == lines - 1) {
            shown << metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (painter) {
        painter->setFont(font);
        painter->setPen(color);
        double y = origin.y();
        for (const QString& line : shown) {
            painter->drawText(QRectF(origin.x(), y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.height();
        }
    }
    // Counts at least one line, so a card with an empty text is as tall as one with a short text
    // and the parts below it stay where they are.
    return std::max<qsizetype>(1, shown.size()) * metrics.height();
}

// A kind filter: symbol and label on a small rounded box, filled when chosen.
class AssetKindChip : public QAbstractButton {
public:
    AssetKindChip(const QString& title, const QString& symbol, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(T::captionSemibold());
        // Left margin 10, symbol 14, gap 5, text, right margin 10: a text 40 wide gives a chip 79
        // wide. paintEvent() places the text at 29, the sum of the first three, so the numbers
        // must change together.
        return QSize(10 + 14 + 5 + metrics.horizontalAdvance(text()) + 10, std::max(26, metrics.height() + 12));
    }

protected:
    // A click must not toggle the chip by itself. The checked state is set in the browser's
    // refresh() from the selected kind, so a click on the chosen chip leaves it chosen instead of
    // showing no filter at all.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const bool selected = isChecked();
        p.fillPath(path, (selected ? C::primaryAction : C::backgroundPrimary).resolve(this));
        const ThemeColor foreground = selected ? C::primaryActionForeground : C::textSecondary;
        paintSymbol(p, m_symbol, QRectF(10, (height() - 14) / 2.0, 14, 14), foreground, this);
        p.setFont(T::captionSemibold());
        p.setPen(foreground.resolve(this));
        p.drawText(QRectF(29, 0, width() - 29, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            p.drawPath(path);
        }
    }

private:
    QString m_symbol;
};

// Kind and file size come first in every row; a third badge follows only while the file is not
// available.
std::vector<DocumentLibraryBadge> assetBadges(const WorkspaceAsset& asset, WorkspaceAssetAvailability availability)
{
    std::vector<DocumentLibraryBadge> list;
    list.push_back({displayName(asset.kind()), C::accent, std::nullopt});
    list.push_back({WorkspaceAssetStore::formattedFileSize(asset.byteCount()), C::textTertiary, std::nullopt});
    switch (availability) {
    case WorkspaceAssetAvailability::available:
        break;
    case WorkspaceAssetAvailability::downloading:
        list.push_back({QObject::tr("Downloading"), C::textTertiary, std::nullopt});
        break;
    case WorkspaceAssetAvailability::unavailable:
        list.push_back({QObject::tr("Waiting for Cloud Folder"), C::textTertiary, std::nullopt});
        break;
    case WorkspaceAssetAvailability::missing:
        list.push_back({QObject::tr("Missing"), C::warning, std::nullopt});
        break;
    }
    return list;
}

// The badge row as it fits in `width`: badges keep their texts while the row fits; otherwise a
// text that no longer fits whole ends in "…" instead of being cut mid-word at the card's edge.
std::vector<std::pair<DocumentLibraryBadge, QSizeF>> fittedAssetBadges(std::vector<DocumentLibraryBadge> row, double width,
                                                                      QHash<QString, QSizeF>* badgeSizes)
{
    std::vector<std::pair<DocumentLibraryBadge, QSizeF>> badges;
    double total = 0;
    for (DocumentLibraryBadge& badge : row) {
        QSizeF size;
        // Keyed by the text alone, so two badges with the same text count as equally large
        // whatever their colour. The size is copied out at once, since a later insert may move the
        // hash's entries.
        if (badgeSizes) {
            auto known = badgeSizes->constFind(badge.text);
            if (known == badgeSizes->cend())
                known = badgeSizes->insert(badge.text, DocumentLibraryBadgeView::size(badge));
            size = *known;
        } else {
            size = DocumentLibraryBadgeView::size(badge);
        }
        total += (badges.empty() ? 0 : 6) + size.width();
        badges.emplace_back(std::move(badge), size);
    }
    if (total <= width)
        return badges;
    // Too wide: the room is shared out as a row of equal claims, the narrowest badges first, so
    // a badge that needs less than its share keeps its whole text and the others shorten alike.
    const QFontMetricsF metrics(T::captionSmall());
    // The width of a badge without text is what its padding takes; `narrowest` adds room for a
    // lone ellipsis, and no share falls below that.
    const double chrome = DocumentLibraryBadgeView::size(DocumentLibraryBadge{QString(), C::accent, std::nullopt}).width();
    const double narrowest = chrome + metrics.horizontalAdvance(QStringLiteral("…"));
    std::vector<size_t> order(badges.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Only indices are sorted. The badges stay in display order, and the stable sort settles equal
    // widths by that order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t l, size_t r) { return badges[l].second.width() < badges[r].second.width(); });
    // Worked through for width 200 and badges of 50, 60 and 150: the gaps leave 188. The first
    // share is 188 / 3, just under 63, so 50 stays and 138 remain; the next share is 69, so 60
    // stays and 78 remain; the last badge is shortened to at most 78.
    double room = width - 6.0 * double(badges.size() - 1);
    size_t left = badges.size();
    for (const size_t i : order) {
        auto& [badge, size] = badges[i];
        const double share = std::max(narrowest, room / double(left--));
        if (size.width() > share) {
            QString elided = metrics.elidedText(badge.text, Qt::ElideRight, share - chrome);
            if (elided.isEmpty())
                elided = QStringLiteral("…");
            badge.text = elided;
            size = DocumentLibraryBadgeView::size(badge);
        }
        // Takes off the width really used, not the share, so what a short or elided badge leaves
        // over goes to the wider ones after it.
        room -= size.width();
    }
    return badges;
}

// Lays out the preview, title, file name and badges of a card at `width`; draws them when given
// a painter (`widget` gives the colours); returns the height. Cards measure themselves and the
// browser measures cards that do not exist with this one function, so both agree.
// `badgeSizes`, when given, keeps the size of each badge text measured so far: the browser
// measures hundreds of cards whose badges repeat the same few kinds and sizes.
double layoutAssetPreview(QPainter* p, const WorkspaceAsset& asset, WorkspaceAssetAvailability availability, double width,
                          const QWidget* widget, const std::function<void(QPainter&, const QRectF&)>& paintPreview,
                          QHash<QString, QSizeF>* badgeSizes = nullptr)
{
    // A preview 240 wide is 150 high. `paintPreview` is called only with a painter, which is why a
    // measuring caller may pass an empty function.
    const double previewHeight = width / 1.6;
    if (p)
        paintPreview(*p, QRectF(0, 0, width, previewHeight));
    double y = previewHeight + 8;
    y += drawWrapped(p, asset.title(), withWeight(T::bodySmall(), QFont::DemiBold), QPointF(0, y), width, 2,
                     p ? C::textPrimary.resolve(widget) : QColor());
    y += 4;
    y += drawWrapped(p, asset.originalFilename(), T::captionSmall(), QPointF(0, y), width, 1,
                     p ? C::textTertiary.resolve(widget) : QColor());
    y += 8;
    // The badges stand in one row, 6 apart, never wider than the card (see fittedAssetBadges).
    const auto badges = fittedAssetBadges(assetBadges(asset, availability), width, badgeSizes);
    double rowHeight = 0;
    for (const auto& [badge, size] : badges)
        rowHeight = std::max(rowHeight, size.height());
    if (p) {
        p->save();
        // The fitted row can still be wider than the card when even the shortest badges do not
        // fit, so the row is also clipped to it.
        p->setClipRect(QRectF(0, y, width, rowHeight), Qt::IntersectClip);
        double x = 0;
        for (const auto& [badge, size] : badges) {
            DocumentLibraryBadgeView::paint(*p, QPointF(x, y + (rowHeight - size.height()) / 2), badge, widget->palette());
            x += size.width() + 6;
        }
        p->restore();
    }
    return y + rowHeight;
}

// The card's main button: preview, title, file name and badges, drawn in one piece.
class AssetPreviewButton : public QAbstractButton {
public:
    explicit AssetPreviewButton(WorkspaceAssetCard& card) : QAbstractButton(&card), m_card(card)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Layouts can ask for the height of the same width many times, so the last answer is kept.
        // The record can change without the width changing, which is why the card calls
        // forgetMeasure() on each refresh; -1 matches no real width.
        if (width != m_measuredWidth) {
            m_measuredHeight = WorkspaceAssetCard::previewHeight(m_card.asset(), m_card.availability(), width);
            m_measuredWidth = width;
        }
        return m_measuredHeight;
    }
    // The title, badges or availability may have changed: measure again.
    void forgetMeasure() { m_measuredWidth = -1; }
    QSize sizeHint() const override { return QSize(minimumCardWidth, heightForWidth(minimumCardWidth)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        layoutAssetPreview(&p, m_card.asset(), m_card.availability(), width(), this,
                           [this](QPainter& painter, const QRectF& area) { paintPreview(painter, area); });
        if (hasFocus()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
    }

private:
    void paintPreview(QPainter& p, const QRectF& area) const
    {
        QPainterPath clip;
        clip.addRoundedRect(area, 12, 12);
        p.save();
        p.setClipPath(clip);
        p.fillPath(clip, C::backgroundSecondary.resolve(this));
        if (m_card.showsThumbnailImage()) {
            // The image is read off the GUI thread; until it arrives the preview stays plain, and
            // an unreadable image shows the photo symbol.
            if (!m_card.thumbnailImageLoaded()) {
                // Each early return has to undo the save() above, or the clip to the preview would
                // also cut off the title and badges drawn after it.
                p.restore();
                return;
            }
            const QImage& image = m_card.thumbnailImage();
            if (!image.isNull()) {
                // Scaled to cover the area, with the overhang cut off by the clip. A square image
                // in an area of 240 by 150 becomes 240 by 240 and loses 45 at the top and 45 at
                // the bottom.
                const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
                const QRectF target(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                                    scaled.width(), scaled.height());
                p.drawImage(target, image);
                p.restore();
                return;
            }
            paintSymbol(p, QStringLiteral("photo"), QRectF(area.center().x() - 14, area.center().y() - 14, 28, 28), C::accent,
                        this);
            p.restore();
            return;
        }
        const bool missing = m_card.availability() == WorkspaceAssetAvailability::missing;
        const QFont font = T::captionSemibold();
        const double labelHeight = QFontMetricsF(font).height();
        // Symbol, gap and label are centred as one block of 28 + 6 + label height; the label then
        // starts 34 below the block's top.
        const double top = area.center().y() - (28 + 6 + labelHeight) / 2;
        paintSymbol(p, m_card.previewSymbol(), QRectF(area.center().x() - 14, top, 28, 28), missing ? C::warning : C::accent,
                    this);
        p.setFont(font);
        p.setPen((missing ? C::warning : C::textSecondary).resolve(this));
        p.drawText(QRectF(area.left(), top + 34, area.width(), labelHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                   m_card.previewLabel());
        p.restore();
    }

    friend class mirefell::WorkspaceAssetCard;
    WorkspaceAssetCard& m_card;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace

// ---- the card --------------------------------------------------------------------------------

QAbstractButton* WorkspaceAssetCard::makeEditButton(QWidget* parent)
{
    auto* edit = new QToolButton(parent);
    edit->setObjectName(QStringLiteral("assetEdit"));
    edit->setText(tr("Edit"));
    edit->setIcon(SymbolIcon::icon(QStringLiteral("pencil"), C::accent));
    edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    edit->setAutoRaise(true);
    return edit;
}

QAbstractButton* WorkspaceAssetCard::makeMoreButton(QWidget* parent)
{
    auto* more = new QToolButton(parent);
    more->setObjectName(QStringLiteral("assetMoreActions"));
    more->setIcon(SymbolIcon::icon(QStringLiteral("ellipsis.circle"), C::textTertiary));
    more->setIconSize(QSize(16, 16));
    more->setAutoRaise(true);
    return more;
}

ThemeLabel* WorkspaceAssetCard::makeNotesLabel(QWidget* parent)
{
    auto* notes = new ThemeLabel(QString(), C::textSecondary, T::caption(), parent);
    notes->setObjectName(QStringLiteral("assetNotes"));
    notes->setWordWrap(true);
    notes->setMaximumLines(2);
    return notes;
}

int WorkspaceAssetCard::previewHeight(const WorkspaceAsset& asset, WorkspaceAssetAvailability availability, int width,
                                      QHash<QString, QSizeF>* badgeSizes)
{
    // Without a painter and a widget the layout only adds up heights. The sum is rounded up, as
    // 213.2 becomes 214, because a widget has whole pixels and a rounded-down height would cut
    // into the badge row.
    return int(std::ceil(layoutAssetPreview(nullptr, asset, availability, width, nullptr, {}, badgeSizes)));
}

// Keeps references to the record and the browser, so both have to outlive the card. Open, edit and
// the menu's actions all go to the browser; the card itself changes no record.
WorkspaceAssetCard::WorkspaceAssetCard(WorkspaceAsset& asset, WorkspaceAssetBrowserView& browser, QWidget* parent)
    : QWidget(parent), m_asset(asset), m_browser(browser)
{
    setObjectName(QStringLiteral("assetCard:") + asset.id());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    auto* main = new AssetPreviewButton(*this);
    main->setObjectName(QStringLiteral("assetOpen"));
    connect(main, &QAbstractButton::clicked, this, [this] { m_browser.open(&m_asset); });
    m_main = main;
    column->addWidget(main);
    m_notes = makeNotesLabel(this);
    column->addWidget(m_notes);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_edit = makeEditButton(this);
    connect(m_edit, &QAbstractButton::clicked, this, [this] { m_browser.edit(&m_asset); });
    m_more = makeMoreButton(this);
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { popUpActions(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    row->addWidget(m_edit);
    row->addWidget(m_more);
    row->addStretch(1);
    column->addLayout(row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    refresh();
}

WorkspaceAssetCard::~WorkspaceAssetCard() = default;

// Brings the card in line with its record and file. Texts and heights are redone on every call;
// the image is read again only when the thumbnail key or path has changed, and the task that makes
// a missing thumbnail runs only on a new key.
void WorkspaceAssetCard::refresh()
{
    m_availability = m_browser.cardAvailability(m_asset);
    // Only an available asset has a path here, so a file that goes missing also takes its
    // thumbnail off the card.
    const std::optional<QString> thumbnailPath = m_availability == WorkspaceAssetAvailability::available
        ? m_browser.assetStore().thumbnailURL(m_asset)
        : std::nullopt;
    const bool thumbnailMoved = thumbnailPath != m_thumbnailPath;
    m_thumbnailPath = thumbnailPath;
    // Has to come before updateGeometry(): the layout asks for the height again at an unchanged
    // width, and the kept measure would answer with the old one.
    static_cast<AssetPreviewButton*>(m_main)->forgetMeasure();
    const QString notes = m_asset.notes();
    m_notes->setText(notes);
    m_notes->setVisible(!notes.isEmpty());
    m_main->setAccessibleName(accessibilityLabel());
    m_more->setAccessibleName(tr("More actions for ") + m_asset.title());
    m_main->updateGeometry();
    m_main->update();
    update();

    // The thumbnail task runs again whenever the asset changed or the counter moved.
    const QString key = m_asset.id() + QLatin1Char('-')
        + QString::number(double(m_asset.updatedAt().toMSecsSinceEpoch()) / 1000.0 - 978307200.0, 'f', 3)
        + QLatin1Char('-') + QString::number(m_browser.assetAvailabilityRefresh());
    // With the same key and path there is nothing new to read. The browser refreshes on every save
    // that touches an asset, and without this test each of those would start the image and
    // thumbnail work again.
    if (key == m_thumbnailKey && !thumbnailMoved)
        return;
    // The decoded image is read again with the thumbnail task's key, since a new thumbnail may
    // have been written under the same name.
    if (m_imageRun)
        m_imageRun->cancelled = true;
    m_imageRun = std::make_shared<CancelFlag>();
    // With a path, the old image stays on show until the new read replaces it. Without one, it
    // goes at once.
    if (m_thumbnailPath) {
        loadThumbnailImage(*m_thumbnailPath, m_imageRun);
    } else {
        m_thumbnailImage = QImage();
        m_thumbnailLoaded = false;
    }
    // Only the path moved: the image is read again above, but there is no reason to make a
    // thumbnail anew.
    if (key == m_thumbnailKey)
        return;
    // Stored before the task starts, because the task can come back into refresh() by way of
    // raiseAvailabilityRefresh(). The inner call sees a moved counter and stores a newer key,
    // which must not be overwritten by this one.
    m_thumbnailKey = key;
    if (m_thumbnailRun)
        m_thumbnailRun->cancelled = true;
    m_thumbnailRun = std::make_shared<CancelFlag>();
    runThumbnailTask();
}

// Makes the thumbnail when the file is here but has none, then raises the counter so that cards
// look again. That gives this card a new key and a second run, which finds the thumbnail and ends;
// this is what stops the cycle.
QCoro::Task<void> WorkspaceAssetCard::runThumbnailTask()
{
    // A copy of this run's flag: by the time the wait ends, m_thumbnailRun may belong to a later
    // run.
    const CancelToken run = m_thumbnailRun;
    if (m_availability != WorkspaceAssetAvailability::available)
        co_return;
    WorkspaceAssetStore& store = m_browser.assetStore();
    if (store.thumbnailExists(m_asset))
        co_return;
    const bool made = co_await m_scope(store.ensureThumbnail(m_asset));
    if (made && !isCancelled(run))
        m_browser.raiseAvailabilityRefresh();
}

namespace {

// Thumbnails already decoded, by path, modification time and size: a card made again as its
// row scrolls back into view shows its image at once, and a rewritten thumbnail is read anew.
// Costs are in KiB; a few hundred thumbnails of 360 pixels fit.
QCache<QString, QImage>& decodedThumbnails()
{
    // Room for 96 MiB, created on first use. QCache has no locking of its own, so it is touched
    // only on the GUI thread; the worker below returns its image instead of storing it.
    static QCache<QString, QImage> cache(96 * 1024);
    return cache;
}

QString decodedThumbnailKey(const QString& path)
{
    const QFileInfo info(path);
    // An empty key stands for a file that cannot be found, and the caller then neither looks up
    // nor stores.
    if (!info.exists())
        return {};
    return path + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|')
        + QString::number(info.size());
}

} // namespace

QCoro::Task<void> WorkspaceAssetCard::loadThumbnailImage(QString path, CancelToken run)
{
    // Taken before the file is read. If the thumbnail is rewritten during the read, the image is
    // filed under the old time and size, and the next lookup with the new ones misses and reads
    // again.
    const QString key = decodedThumbnailKey(path);
    // A hit is finished before the coroutine first waits, so the card has its image when the call
    // returns and `run` needs no test. The image is copied out, since the cache may drop its own
    // at a later insert.
    if (const QImage* known = key.isEmpty() ? nullptr : decodedThumbnails().object(key)) {
        m_thumbnailImage = *known;
        m_thumbnailLoaded = true;
        m_main->update();
        co_return;
    }
    // Decoding hundreds of thumbnails would hold the GUI thread for seconds.
    QFuture<QImage> work = QtConcurrent::run([path] { return QImage(path); });
    QImage image = co_await m_scope(work);
    // Stored before the cancel test, so a read overtaken by a newer one still serves the next card
    // with this file. The cache owns the copy. A 360 by 360 image of four bytes per pixel costs
    // 518400 / 1024 = 506; the lower bound of 1 keeps a tiny image from counting as free.
    if (!key.isEmpty() && !image.isNull())
        decodedThumbnails().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    if (isCancelled(run))
        co_return;
    m_thumbnailImage = std::move(image);
    // Set for an unreadable image too: loaded with a null image is how the preview tells a failed
    // read from one still running.
    m_thumbnailLoaded = true;
    m_main->update();
}

QString WorkspaceAssetCard::previewSymbol() const
{
    switch (m_availability) {
    case WorkspaceAssetAvailability::available:
        return showsThumbnailImage() ? QStringLiteral("photo") : symbolName(m_asset.kind());
    case WorkspaceAssetAvailability::downloading:
        return QStringLiteral("arrow.down.circle");
    case WorkspaceAssetAvailability::unavailable:
        return QStringLiteral("icloud.and.arrow.down");
    case WorkspaceAssetAvailability::missing:
        return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QString WorkspaceAssetCard::previewLabel() const
{
    switch (m_availability) {
    case WorkspaceAssetAvailability::available:
        return displayName(m_asset.kind());
    case WorkspaceAssetAvailability::downloading:
        return tr("Downloading");
    case WorkspaceAssetAvailability::unavailable:
        return tr("Waiting for Cloud Folder");
    case WorkspaceAssetAvailability::missing:
        return tr("Missing");
    }
    return {};
}

// Runs the same fitting as painting does, so the texts match what is on the card, shortened ones
// included; badgeTexts() gives them whole.
QStringList WorkspaceAssetCard::shownBadgeTexts(double width) const
{
    QStringList texts;
    for (const auto& [badge, size] : fittedAssetBadges(assetBadges(m_asset, m_availability), width, nullptr))
        texts << badge.text;
    return texts;
}

QStringList WorkspaceAssetCard::badgeTexts() const
{
    QStringList texts;
    for (const auto& badge : assetBadges(m_asset, m_availability))
        texts << badge.text;
    return texts;
}

QString WorkspaceAssetCard::accessibilityLabel() const
{
    const QString title = m_asset.title();
    switch (m_availability) {
    case WorkspaceAssetAvailability::available:
        return tr("Open ") + title;
    case WorkspaceAssetAvailability::downloading:
        return title + tr(" is downloading from the Cloud Folder");
    case WorkspaceAssetAvailability::unavailable:
        return title + tr(" is waiting to become available from the Cloud Folder");
    case WorkspaceAssetAvailability::missing:
        return title + tr(" file is missing");
    }
    return title;
}

// Builds the menu from the state at this moment. An available asset gets Open; a downloading one
// gets Download and Open; an unavailable one also gets Recover or Replace File; for a missing one
// that is offered while the open entry is disabled.
QMenu* WorkspaceAssetCard::buildActionsMenu()
{
    // First of all, as it may refresh this card: m_availability, read from here on, would
    // otherwise describe the last refresh.
    m_browser.recheckAvailability(m_asset);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("assetActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool available = m_availability == WorkspaceAssetAvailability::available;
    QAction* open = menu->addAction(SymbolIcon::icon(available ? QStringLiteral("arrow.up.forward.app")
                                                               : QStringLiteral("icloud.and.arrow.down")),
                                    available ? tr("Open") : tr("Download and Open"));
    open->setEnabled(m_availability != WorkspaceAssetAvailability::missing);
    connect(open, &QAction::triggered, this, [this] { m_browser.open(&m_asset); });
    if (m_availability == WorkspaceAssetAvailability::unavailable || m_availability == WorkspaceAssetAvailability::missing) {
        QAction* recover = menu->addAction(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Recover or Replace File…"));
        connect(recover, &QAction::triggered, this, [this] { m_browser.presentReplacementImporter(&m_asset); });
    }
    QAction* edit = menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), tr("Edit"));
    connect(edit, &QAction::triggered, this, [this] { m_browser.edit(&m_asset); });
    menu->addSeparator();
    QAction* remove = menu->addAction(SymbolIcon::icon(QStringLiteral("trash"), C::error), tr("Delete Asset"));
    connect(remove, &QAction::triggered, this, [this] { m_browser.requestDeletion(&m_asset); });
    return menu;
}

void WorkspaceAssetCard::popUpActions(const QPoint& globalPosition)
{
    // popup() returns at once, so the menu has to live on its own until it closes and deletes
    // itself.
    buildActionsMenu()->popup(globalPosition);
}

void WorkspaceAssetCard::contextMenuEvent(QContextMenuEvent* event)
{
    popUpActions(event->globalPos());
    event->accept();
}

void WorkspaceAssetCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moved in by half a pixel so the one-pixel pen covers a whole row of pixels instead of half
    // of two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, C::backgroundPrimary.resolve(this));
    const QColor stroke = drawsWarningBorder() ? C::warning.withOpacity(0.8).resolve(this) : C::divider.withOpacity(0.5).resolve(this);
    p.setPen(QPen(stroke, 1));
    p.drawPath(path);
}

// ---- the browser ------------------------------------------------------------------------------

WorkspaceAssetBrowserView::WorkspaceAssetBrowserView(store::ModelContext& context, const QString& title,
                                                     const QString& subtitle, WorkspaceAssetScope scope,
                                                     std::optional<QString> documentId, std::optional<QString> seriesId,
                                                     WorkspaceAssetStore& store, std::optional<int> itemLimit,
                                                     QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_store(store),
      m_title(title),
      m_subtitle(subtitle),
      m_assetScope(scope),
      m_documentId(std::move(documentId)),
      m_seriesId(std::move(seriesId)),
      m_itemLimit(itemLimit ? std::optional<int>(std::max(0, *itemLimit)) : std::nullopt)
{
    setObjectName(QStringLiteral("WorkspaceAssetBrowserView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The parts are built in the order they stand in the column. buildChips() also has to come
    // before the grid, whose tab order starts at the last chip, and all of them before the
    // refresh() at the end, which writes to each.
    buildHeader(column);
    buildNotice(column);
    buildChips(column);

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    progressRow->addWidget(new ActivitySpinner(ControlSize::small, m_progress));
    progressRow->addWidget(new ThemeLabel(tr("Importing assets..."), C::textSecondary, T::caption(), m_progress), 1);
    m_progress->hide();
    column->addWidget(m_progress);

    m_gridHolder = new QWidget(this);
    m_gridHolder->setObjectName(QStringLiteral("assetGrid"));
    auto* gridColumn = new QVBoxLayout(m_gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(8);
    m_grid = new WorkspaceAssetCardGrid(*this, m_gridHolder);
    m_grid->setTabOrderStart(m_chips[int(allCases<WorkspaceAssetKind>().back())]);
    gridColumn->addWidget(m_grid);
    m_moreAssets = new ThemeLabel(QString(), C::textTertiary, T::captionSmall(), m_gridHolder);
    m_moreAssets->setObjectName(QStringLiteral("moreAssets"));
    m_moreAssets->hide();
    gridColumn->addWidget(m_moreAssets);
    column->addWidget(m_gridHolder);

    buildEmptyState();
    column->addWidget(m_empty);
    column->addStretch(1);
    m_grid->watchAncestors();

    // The records show as they are saved here, in another window or by a synced store. A save
    // that names only other kinds of records (a note, a memory) leaves the cards as they are;
    // one that names none is taken as a change of anything.
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        if (changes.types.isEmpty() || changes.contains(WorkspaceAsset::staticType().name()))
            refresh();
    });
    refresh();
}

WorkspaceAssetBrowserView::~WorkspaceAssetBrowserView() = default;

void WorkspaceAssetBrowserView::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* heading = new ThemeLabel(m_title, C::textPrimary, T::headlineSemibold(), this);
    heading->setObjectName(QStringLiteral("assetsTitle"));
    texts->addWidget(heading);
    auto* subtitle = new ThemeLabel(m_subtitle, C::textSecondary, T::bodySmall(), this);
    subtitle->setObjectName(QStringLiteral("assetsSubtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* info = new QToolButton(this);
    info->setObjectName(QStringLiteral("assetsInfo"));
    info->setIcon(SymbolIcon::icon(QStringLiteral("info.circle"), C::textSecondary));
    info->setIconSize(QSize(16, 16));
    info->setAutoRaise(true);
    info->setAccessibleName(tr("What assets do"));
    info->setToolTip(tr("What assets do"));
    connect(info, &QToolButton::clicked, this, &WorkspaceAssetBrowserView::showPurposeInfo);
    row->addWidget(info, 0, Qt::AlignTop);
    auto* add = new StyledButton(tr("Add Asset"), SecondaryButtonStyle{}, this);
    add->setObjectName(QStringLiteral("addAsset"));
    add->setSymbol(QStringLiteral("plus"));
    add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(add, &QPushButton::clicked, this, &WorkspaceAssetBrowserView::presentAssetImporter);
    m_addAsset = add;
    row->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(row);
}

namespace {
// The storage notice: a rounded box whose colour says where the files are kept.
class StorageNoticeBox : public QWidget {
public:
    explicit StorageNoticeBox(QWidget* parent) : QWidget(parent) {}
    ThemeColor fill = C::backgroundSecondary;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, fill.resolve(this));
    }
};

} // namespace

void WorkspaceAssetBrowserView::buildNotice(QVBoxLayout* column)
{
    // refresh() casts this widget back to StorageNoticeBox and its layout to QHBoxLayout without a
    // check, so neither type may change here alone. Symbol and text are filled in there too.
    m_notice = new StorageNoticeBox(this);
    m_notice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_notice->setObjectName(QStringLiteral("storageNotice"));
    auto* row = new QHBoxLayout(m_notice);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    m_noticeSymbol = new SymbolView(QString(), 16, C::accent, m_notice);
    m_noticeSymbol->setSlotWidth(20);
    row->addWidget(m_noticeSymbol, 0, Qt::AlignTop);
    m_noticeText = new ThemeLabel(QString(), C::textSecondary, T::caption(), m_notice);
    m_noticeText->setWordWrap(true);
    row->addWidget(m_noticeText, 1);
    column->addWidget(m_notice);
}

void WorkspaceAssetBrowserView::buildChips(QVBoxLayout* column)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("kindFilters"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Both bars stay hidden; the scroll area lets a row of chips wider than the browser be
    // scrolled instead of forcing the browser to grow.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget(scroll);
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto addChip = [&](const QString& title, const QString& symbol, std::optional<WorkspaceAssetKind> kind) {
        auto* chip = new AssetKindChip(title, symbol, strip);
        chip->setObjectName(QStringLiteral("kindChip:") + (kind ? toRaw(*kind) : QStringLiteral("all")));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { setSelectedKind(kind); });
        // The chip for all kinds has the key -1, the others the number of their kind; refresh()
        // and kindChip() count on the same rule.
        m_chips[kind ? int(*kind) : -1] = chip;
        row->addWidget(chip);
    };
    addChip(tr("All"), QStringLiteral("tray.full"), std::nullopt);
    for (const WorkspaceAssetKind kind : allCases<WorkspaceAssetKind>())
        addChip(displayName(kind), symbolName(kind), kind);
    row->addStretch(1);
    scroll->setWidget(strip);
    // Measured after the last chip was added; before that the strip's size hint would not include
    // the chips.
    scroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(scroll);
}

void WorkspaceAssetBrowserView::buildEmptyState()
{
    m_empty = new RoundedBox(C::backgroundPrimary, 12, this);
    m_empty->setObjectName(QStringLiteral("assetsEmptyState"));
    // refresh() swaps the symbol through this layout and casts it to QVBoxLayout, so it has to
    // stay one. The constructor puts the finished box into the browser's column.
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    m_emptySymbol = new SymbolView(QStringLiteral("photo.on.rectangle.angled"), 26, C::accent, m_empty);
    column->addWidget(m_emptySymbol, 0, Qt::AlignLeft);
    m_emptyTitle = new ThemeLabel(QString(), C::textPrimary, withWeight(T::bodySmall(), QFont::DemiBold), m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(m_emptyTitle);
    auto* text = new ThemeLabel(tr("Add covers, maps, images, research PDFs, or supporting reference files to keep "
                                   "project material beside the workspace. Files sync through the Cloud Folder when it "
                                   "is available."),
                                C::textSecondary, T::caption(), m_empty);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* add = new StyledButton(tr("Add First Asset"), PrimaryButtonStyle{}, m_empty);
    add->setObjectName(QStringLiteral("addFirstAsset"));
    add->setSymbol(QStringLiteral("plus"));
    add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(add, &QPushButton::clicked, this, &WorkspaceAssetBrowserView::presentAssetImporter);
    m_addFirstAsset = add;
    column->addWidget(add, 0, Qt::AlignLeft);
}

// ---- lists ------------------------------------------------------------------------------------

bool WorkspaceAssetBrowserView::matchesScope(const WorkspaceAsset& asset) const
{
    if (asset.scope() != m_assetScope)
        return false;
    // Only the id that belongs to the scope counts: a series asset is matched by its series id,
    // whatever its document id, and any other by its document id.
    return m_assetScope == WorkspaceAssetScope::series ? asset.seriesId() == m_seriesId : asset.documentId() == m_documentId;
}

// Lower sort order first, then the more recently updated, then the title without regard to case.
// Of two assets at order 3, one updated on Monday and one on Tuesday, Tuesday's comes first. Equal
// assets give false both ways, as std::stable_sort requires.
bool WorkspaceAssetBrowserView::compareAssets(const WorkspaceAsset& a, const WorkspaceAsset& b)
{
    if (a.sortOrder() != b.sortOrder())
        return a.sortOrder() < b.sortOrder();
    if (a.updatedAt() != b.updatedAt())
        return a.updatedAt() > b.updatedAt();
    // Built once and kept, since this can run for every comparison of a sort.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a.title(), b.title()) < 0;
}

std::vector<WorkspaceAsset*> WorkspaceAssetBrowserView::scopedAssets() const
{
    auto fetched = m_context.fetch<WorkspaceAsset>([this](const WorkspaceAsset& asset) {
        return matchesScope(asset) && (!m_selectedKind || asset.kind() == *m_selectedKind);
    });
    // A failed fetch looks like an empty scope: no cards, and the empty state shows.
    if (!fetched)
        return {};
    std::vector<WorkspaceAsset*> list = std::move(*fetched);
    std::stable_sort(list.begin(), list.end(), [](const WorkspaceAsset* a, const WorkspaceAsset* b) { return compareAssets(*a, *b); });
    return list;
}

std::vector<WorkspaceAsset*> WorkspaceAssetBrowserView::displayedAssets() const
{
    std::vector<WorkspaceAsset*> list = scopedAssets();
    // The constructor turns a negative limit into 0, so the cast cannot wrap round to a huge
    // number. A limit of 0 shows no cards, while no limit shows all.
    if (m_itemLimit && list.size() > std::size_t(*m_itemLimit))
        list.resize(std::size_t(*m_itemLimit));
    return list;
}

// The selected kind plays no part, unlike in scopedAssets(): a new asset has to come after those
// the filter hides as well.
double WorkspaceAssetBrowserView::nextSortOrder() const
{
    // Read from the store's current records, so the files of one batch count up one by one.
    auto fetched = m_context.fetch<WorkspaceAsset>([this](const WorkspaceAsset& asset) { return matchesScope(asset); });
    if (!fetched || fetched->empty())
        return 0;
    // Starts from a real record, not from 0, so orders below zero count too: with -5 and -3 the
    // next is -2.
    double highest = (*fetched)[0]->sortOrder();
    for (const WorkspaceAsset* asset : *fetched)
        highest = std::max(highest, asset->sortOrder());
    return highest + 1;
}

WorkspaceAssetAvailability WorkspaceAssetBrowserView::cardAvailability(const WorkspaceAsset& asset) const
{
    // The browser's own set goes before the store's answer, so a card shows the download from the
    // moment it is requested until finishDownload() takes the id out.
    if (m_downloading.contains(asset.id()))
        return WorkspaceAssetAvailability::downloading;
    return m_store.availability(asset);
}

void WorkspaceAssetBrowserView::setSelectedKind(std::optional<WorkspaceAssetKind> kind)
{
    if (m_selectedKind == kind) {
        refresh(); // the chip keeps its checked state
        return;
    }
    m_selectedKind = kind;
    refresh();
}

// ---- drawing ----------------------------------------------------------------------------------

QAbstractButton* WorkspaceAssetBrowserView::kindChip(std::optional<WorkspaceAssetKind> kind) const
{
    const auto found = m_chips.find(kind ? int(*kind) : -1);
    return found == m_chips.end() ? nullptr : found->second;
}

QString WorkspaceAssetBrowserView::emptyTitle() const
{
    return m_emptyTitle->text();
}

QString WorkspaceAssetBrowserView::emptySymbol() const
{
    return m_emptySymbol->symbol();
}

QString WorkspaceAssetBrowserView::storageNoticeText() const
{
    return m_noticeText->text();
}

QString WorkspaceAssetBrowserView::storageNoticeSymbol() const
{
    return m_noticeSymbol->symbol();
}

QString WorkspaceAssetBrowserView::moreAssetsText() const
{
    // isHidden() is true only when the label itself was hidden, so the text can be read even while
    // the browser is not on screen; isVisible() would be false then.
    return m_moreAssets->isHidden() ? QString() : m_moreAssets->text();
}

// Redraws everything from the current records, the storage state and the members for filter and
// import. It keeps no list of assets in the browser, so each call starts afresh.
void WorkspaceAssetBrowserView::refresh()
{
    // Storage notice, from where the store keeps files right now.
    auto* notice = static_cast<StorageNoticeBox*>(m_notice);
    const bool cloud = m_store.isUsingCloudStorage();
    if (cloud) {
        notice->fill = C::backgroundSecondary;
        m_noticeText->setText(tr("Assets sync through the Cloud Folder and download only when you open or back up a file. "
                                 "Keep backups for long-term protection."));
    } else {
        notice->fill = C::warningBackground;
        m_noticeText->setText(tr("The Cloud Folder is unavailable, so assets are stored only on this device. Keep "
                                 "originals or include them in backups if you need them elsewhere."));
    }
    const QString noticeSymbol = cloud ? QStringLiteral("icloud.and.arrow.up") : QStringLiteral("externaldrive.badge.exclamationmark");
    if (m_noticeSymbol->symbol() != noticeSymbol) {
        auto* replacement = new SymbolView(noticeSymbol, 16, cloud ? C::accent : C::warning, m_notice);
        replacement->setSlotWidth(20);
        static_cast<QHBoxLayout*>(m_notice->layout())->replaceWidget(m_noticeSymbol, replacement);
        // hide() takes the old symbol away now; deleteLater() removes it only when control is back
        // in the event loop.
        m_noticeSymbol->hide();
        m_noticeSymbol->deleteLater();
        m_noticeSymbol = replacement;
    }
    m_notice->update();

    for (auto& [key, chip] : m_chips)
        chip->setChecked(m_selectedKind ? key == int(*m_selectedKind) : key == -1);
    m_addAsset->setEnabled(!m_importing);
    m_addFirstAsset->setEnabled(!m_importing);
    m_progress->setVisible(m_importing);

    // The whole list is kept beside the shortened one, because the empty state and the count of
    // further assets depend on it.
    const std::vector<WorkspaceAsset*> scoped = scopedAssets();
    std::vector<WorkspaceAsset*> displayed = scoped;
    if (m_itemLimit && displayed.size() > std::size_t(*m_itemLimit))
        displayed.resize(std::size_t(*m_itemLimit));

    // The list and each asset's availability are read now; the grid makes cards for the rows in
    // view only.
    std::vector<WorkspaceAssetCardGrid::Slot> shown;
    shown.reserve(displayed.size());
    for (WorkspaceAsset* asset : displayed)
        shown.push_back({asset, cardAvailability(*asset)});
    m_grid->setSlots(std::move(shown));

    // Taken from the list before the limit: with a limit of 0 and three assets the grid's holder
    // stays up with "3 more assets in this workspace" instead of the empty state.
    const bool hasAssets = !scoped.empty();
    m_gridHolder->setVisible(hasAssets);
    m_empty->setVisible(!hasAssets);
    if (m_itemLimit && *m_itemLimit < int(scoped.size())) {
        // With 14 assets and a limit of 12 this is 2. A chosen kind narrows the list first, so
        // only assets of that kind are counted.
        const int more = int(scoped.size()) - *m_itemLimit;
        m_moreAssets->setText(more == 1 ? tr("%1 more asset in this workspace").arg(more)
                                        : tr("%1 more assets in this workspace").arg(more));
        m_moreAssets->show();
    } else {
        m_moreAssets->hide();
    }
    const QString emptySymbolName = m_selectedKind ? symbolName(*m_selectedKind) : QStringLiteral("photo.on.rectangle.angled");
    if (m_emptySymbol->symbol() != emptySymbolName) {
        auto* replacement = new SymbolView(emptySymbolName, 26, C::accent, m_empty);
        static_cast<QVBoxLayout*>(m_empty->layout())->replaceWidget(m_emptySymbol, replacement);
        m_emptySymbol->hide();
        m_emptySymbol->deleteLater();
        m_emptySymbol = replacement;
    }
    m_emptyTitle->setText(m_selectedKind ? tr("No %1 assets yet").arg(displayName(*m_selectedKind).toLower())
                                         : tr("No workspace assets yet"));
    // Last, so listeners find cards, texts and counts already up to date.
    emit refreshed();
}

std::vector<WorkspaceAssetCard*> WorkspaceAssetBrowserView::cards() const
{
    return m_grid->cards();
}

WorkspaceAssetCard* WorkspaceAssetBrowserView::card(const QString& assetID) const
{
    return m_grid->card(assetID);
}

QRect WorkspaceAssetBrowserView::cardRect(const QString& assetID) const
{
    return m_grid->cardRect(assetID);
}

void WorkspaceAssetBrowserView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid->placeCards();
}

void WorkspaceAssetBrowserView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, C::backgroundPrimary.resolve(this));
    p.setPen(QPen(C::divider.resolve(this), 1));
    p.drawPath(path);
}

// Unlike a plain refresh(), changes the cards' thumbnail keys, so images are read again even if no
// record changed. The counter has to move first, because cards read it when they refresh.
void WorkspaceAssetBrowserView::raiseAvailabilityRefresh()
{
    ++m_refresh;
    refresh();
}

void WorkspaceAssetBrowserView::recheckAvailability(const WorkspaceAsset& asset)
{
    // An asset outside the view may have no card, and then nothing is done. Comparing first avoids
    // a refresh of the whole browser on each click.
    if (WorkspaceAssetCard* shown = card(asset.id()); shown && shown->availability() != cardAvailability(asset))
        refresh();
}

// A spontaneous show comes from the window system, as when a minimised window returns; only a show
// made by the program refreshes, such as a switch to the page that holds the browser.
void WorkspaceAssetBrowserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Files may have come and gone while the browser was out of sight.
    if (!event->spontaneous())
        refresh();
}

} // namespace mirefell
