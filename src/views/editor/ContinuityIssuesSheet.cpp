/*
 * Shows a list of issues in a window-modal dialog and rebuilds its contents when the values behind
 * them change. The constructors turn their input into source functions, and build() calls these
 * once to fill m_issues and lay out the window. From then on event() has takeIssues() call them
 * again on each update request and show, compare the result with m_issues, and rebuild badge and
 * body if they differ. Cards are thrown away in a rebuild, so which ones are open is kept by issue
 * id in the sheet's m_expanded, which each card reports to through its callback.
 */
#include "views/editor/ContinuityIssuesSheet.h"

#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/editor/RowSlide.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <optional>

namespace mirefell {

namespace {

ThemeColor issueSeverityColor(IssueSeverity severity)
{
    switch (severity) {
    case IssueSeverity::error: return AppTheme::Colors::error;
    case IssueSeverity::warning: return AppTheme::Colors::warning;
    case IssueSeverity::info: return AppTheme::Colors::info;
    }
    // Reached only by a value outside the enumerators above. With no default label in the switch,
    // a compiler can still warn when a new severity is not handled.
    return AppTheme::Colors::warning;
}

// The worst severity present decides: one warning among five infos gives the warning colour. An
// empty list would fall through to info, but buildBadge() returns before asking in that case. The
// order of the tests has to match badgeIcon(), or the badge's colour and symbol would tell of
// different severities.
ThemeColor badgeColor(const std::vector<ContinuityIssuesSheet::Issue>& issues)
{
    const auto any = [&](IssueSeverity s) {
        return std::any_of(issues.begin(), issues.end(), [s](const auto& i) { return i.severity == s; });
    };
    return any(IssueSeverity::error) ? AppTheme::Colors::error
           : any(IssueSeverity::warning) ? AppTheme::Colors::warning
                                         : AppTheme::Colors::info;
}

// A box filled with a tint, its corners rounded by `radius` (none: a capsule). The count badge,
// the suggestion box and the empty state's circle are each one.
class TintedBox : public QWidget {
public:
    TintedBox(ThemeColor fill, std::optional<double> radius, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // The radius is capped at half the shorter side. Without a given radius, a 60 by 20 box
        // gets min(10, 10) = 10, a capsule, and the 100 by 100 one gets 50, a full circle. A given
        // radius of 8 in a box only 12 high is cut to 6.
        const double radius = std::min(m_radius.value_or(bounds.height() / 2), std::min(bounds.width(), bounds.height()) / 2);
        QPainterPath shape;
        shape.addRoundedRect(bounds, radius, radius);
        // The colour is resolved against this widget at each paint instead of being stored as a
        // fixed colour, so a repaint is enough to pick up a different result.
        p.fillPath(shape, m_fill.resolve(this));
    }

private:
    ThemeColor m_fill;
    std::optional<double> m_radius;
};

// The room a card leaves around itself for its shadow.
constexpr int cardShadowMargin = 3;

// One issue as a card: a first row that stays in view and a details widget below it that the
// chevron opens and closes. The constructor copies what it shows into child widgets and keeps no
// reference to the issue, so the issue may go away afterwards. The card holds its own open state
// for drawing and tells the owner about clicks, since the owner has to reopen it after a rebuild.
class Card : public QWidget {
public:
    // `onToggle` hears each opening and closing by the author; `expanded`, the card opens at once.
    Card(const ContinuityIssuesSheet::Issue& issue, bool expanded, std::function<void(bool)> onToggle, QWidget* parent)
        : QWidget(parent), m_onToggle(std::move(onToggle))
    {
        setObjectName(QStringLiteral("ContinuityIssueRow"));
        auto* column = new QVBoxLayout(this);
        // The content sits 19 from the widget's edge: 3 for the shadow and 16 inside the card that
        // paintEvent() draws.
        column->setContentsMargins(16 + cardShadowMargin, 16 + cardShadowMargin, 16 + cardShadowMargin,
                                   16 + cardShadowMargin);
        column->setSpacing(8);
        auto* first = new QHBoxLayout;
        first->setSpacing(12);
        auto* symbol = new QLabel(this);
        symbol->setObjectName(QStringLiteral("SeveritySymbol"));
        SymbolIcon::showOnLabel(symbol, mirefell::symbolName(issue.severity), 16, issueSeverityColor(issue.severity));
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setFixedSize(24, 24);
        first->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(new ThemeLabel(issue.entityName.value_or(tr("Unknown Entity")), AppTheme::Colors::textPrimary,
                                           AppTheme::Typography::headlineSemibold(), this));
        titleRow->addStretch(1);
        const ThemeColor severity = issueSeverityColor(issue.severity);
        auto* pill = new CapsuleLabel(mirefell::displayName(issue.severity), AppTheme::Typography::captionSmall(), severity,
                                      severity.withOpacity(0.12), this);
        pill->setObjectName(QStringLiteral("SeverityPill"));
        pill->setPadding(8, 2);
        titleRow->addWidget(pill);
        texts->addLayout(titleRow);
        m_description = new ThemeLabel(issue.issueDescription, AppTheme::Colors::textSecondary,
                                       AppTheme::Typography::bodySmall(), this);
        m_description->setWordWrap(true);
        // Two lines is the closed state; setExpanded() changes this limit together with the
        // chevron, so the values here must match what it sets for a closed card.
        m_description->setMaximumLines(2);
        texts->addWidget(m_description);
        first->addLayout(texts, 1);
        m_chevron = new QToolButton(this);
        m_chevron->setAutoRaise(true);
        m_chevron->setIconSize(QSize(12, 12));
        m_chevron->setIcon(SymbolIcon::icon(u"chevron.down", AppTheme::Colors::textTertiary));
        m_chevron->setAccessibleName(tr("Show Details"));
        first->addWidget(m_chevron, 0, Qt::AlignTop);
        column->addLayout(first);
        m_details = new QWidget(this);
        auto* details = new QVBoxLayout(m_details);
        // The left margin of 36 is the symbol's width of 24 plus the row's spacing of 12, which
        // lines the details up with the title. Change one and the others have to follow.
        details->setContentsMargins(36, 6, 0, 0);
        details->setSpacing(8);
        const auto valueRow = [&](const QString& label, const QString& value, ThemeColor color) {
            auto* row = new QHBoxLayout;
            auto* l = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSemibold(), m_details);
            // A fixed label width makes the two values start at the same x, as each row is a
            // layout of its own and would otherwise size its label separately.
            l->setFixedWidth(80);
            row->addWidget(l, 0, Qt::AlignTop);
            auto* v = new ThemeLabel(value, color, AppTheme::Typography::bodySmall(), m_details);
            v->setWordWrap(true);
            row->addWidget(v, 1);
            details->addLayout(row);
        };
        valueRow(tr("Original:"), issue.originalValue, AppTheme::Colors::textPrimary);
        valueRow(tr("Conflicting:"), issue.conflictingValue, AppTheme::Colors::error);
        // An absent suggestion and an empty one are treated alike: no box is made, so no empty
        // tinted strip is left under the values.
        if (issue.suggestedFix && !issue.suggestedFix->isEmpty()) {
            auto* fix = new TintedBox(AppTheme::Colors::warning.withOpacity(0.08), 8, m_details);
            fix->setObjectName(QStringLiteral("SuggestedFix"));
            auto* row = new QHBoxLayout(fix);
            row->setContentsMargins(12, 12, 12, 12);
            row->setSpacing(8);
            auto* bulb = new QLabel(fix);
            bulb->setObjectName(QStringLiteral("SuggestionBulb"));
            SymbolIcon::showOnLabel(bulb, u"lightbulb.fill", 12, AppTheme::Colors::warning);
            row->addWidget(bulb, 0, Qt::AlignTop);
            auto* text = new ThemeLabel(*issue.suggestedFix, AppTheme::Colors::textPrimary, AppTheme::Typography::bodySmall(), fix);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            details->addWidget(fix);
        }
        m_details->setObjectName(QStringLiteral("IssueDetails"));
        // Hidden before anything opens it, so a card built closed needs no call to the slide at
        // all.
        m_details->hide();
        column->addWidget(m_details);
        // The details fade in while they open down from the first row, and go back the same
        // way; with reduce motion they come and go at once.
        m_slide = new RowSlide(*m_details, [this] { return m_expanded; }, this);
        connect(m_chevron, &QToolButton::clicked, this, [this] {
            // The state flips first, so the callback is given the new state: a click on a closed
            // card reports true.
            setExpanded(!m_expanded);
            if (m_onToggle)
                m_onToggle(m_expanded);
        });
        // This has to come last, because setExpanded() uses the description, the chevron and the
        // slide made above. It goes past the callback, so reopening a card after a rebuild does
        // not report back to the sheet as if it had been clicked.
        if (expanded)
            setExpanded(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(cardShadowMargin, cardShadowMargin, -cardShadowMargin, -cardShadowMargin);
        // The subtle shadow, its blur drawn as rings of fading opacity under the offset card.
        const ShadowStyle& shadow = AppTheme::Shadow::subtle();
        // At least one ring is drawn, which also keeps the division below from being by zero when
        // the shadow's radius is 0.
        const int rings = std::max(1, int(std::ceil(shadow.radius)));
        // Rings are painted from the largest inwards and overlap, so their opacity adds up towards
        // the card. With a radius of 3, ring 3 reaches 2 beyond the card at a third of the alpha,
        // ring 2 reaches 1 at two thirds, and ring 1 has the card's own size at full alpha. The
        // widest ring plus the shadow's offset has to fit in cardShadowMargin, as painting is
        // clipped at the widget's edge.
        for (int ring = rings; ring >= 1; --ring) {
            QColor c = shadow.color;
            c.setAlphaF(shadow.color.alphaF() * (1.0 - double(ring - 1) / rings));
            QPainterPath blur;
            // The corner radius grows by the same amount as the rectangle, which keeps the rings'
            // corners concentric with the card's radius of 12.
            blur.addRoundedRect(card.translated(shadow.x, shadow.y).adjusted(-ring + 1, -ring + 1, ring - 1, ring - 1),
                                12 + ring - 1, 12 + ring - 1);
            p.fillPath(blur, c);
        }
        QPainterPath shape;
        shape.addRoundedRect(card, 12, 12);
        p.fillPath(shape, AppTheme::Colors::backgroundPrimary.resolve(this));
    }

private:
    // Brings the flag, the description, the chevron and the details to the same state; both the
    // click and the constructor go through here.
    void setExpanded(bool open)
    {
        // Set before the slide starts, because the function given to RowSlide reads this flag to
        // learn the state.
        m_expanded = open;
        m_description->setMaximumLines(open ? 0 : 2);
        m_chevron->setIcon(SymbolIcon::icon(open ? u"chevron.up" : u"chevron.down", AppTheme::Colors::textTertiary));
        // Wrapped texts need the width they open at to know their height.
        m_slide->slide(open, isVisible(), layout()->contentsRect().width());
    }

    // May be empty, so it is tested before each call; calling an empty std::function throws.
    std::function<void(bool)> m_onToggle;
    ThemeLabel* m_description;
    QToolButton* m_chevron;
    QWidget* m_details;
    RowSlide* m_slide;
    bool m_expanded = false;
};

} // namespace

ContinuityIssuesSheet::Issue ContinuityIssuesSheet::Issue::from(const ContinuityIssue& issue)
{
    // The values are matched to the fields of Issue by position. The description, the original and
    // the conflicting value are neighbouring strings, so swapping them here or in the struct would
    // still compile and show the wrong text.
    return Issue{issue.id(), issue.type(), issue.severity(), issue.entityName(), issue.issueDescription(),
                 issue.originalValue(), issue.conflictingValue(), issue.suggestedFix()};
}

// The sources capture the bare pointers and follow them at every read, so each issue must be
// non-null and outlive the sheet.
ContinuityIssuesSheet::ContinuityIssuesSheet(const std::vector<ContinuityIssue*>& issues, QWidget* parent)
    : QDialog(parent)
{
    std::vector<const ContinuityIssue*> records;
    for (const ContinuityIssue* i : issues) {
        m_sources.push_back([i] { return Issue::from(*i); });
        records.push_back(i);
    }
    observeStores(records);
    build();
}

// Each source holds a shared_ptr of its own, which keeps the issue alive as long as the sheet. The
// raw pointers in records are needed just for the call to observeStores().
ContinuityIssuesSheet::ContinuityIssuesSheet(const std::vector<std::shared_ptr<ContinuityIssue>>& issues, QWidget* parent)
    : QDialog(parent)
{
    std::vector<const ContinuityIssue*> records;
    for (const auto& i : issues) {
        m_sources.push_back([i] { return Issue::from(*i); });
        records.push_back(i.get());
    }
    observeStores(records);
    build();
}

ContinuityIssuesSheet::ContinuityIssuesSheet(std::vector<Issue> issues, QWidget* parent) : QDialog(parent)
{
    // Each source owns its value and returns a copy, so later reads equal the first one and
    // takeIssues() never rebuilds. There is no store to watch here.
    for (Issue& i : issues)
        m_sources.push_back([i = std::move(i)] { return i; });
    build();
}

void ContinuityIssuesSheet::observeStores(const std::vector<const ContinuityIssue*>& records)
{
    // A save of a shown issue's store asks for a render, which reads the issues again.
    QSet<store::ModelContext*> stores;
    // Issues without a context are skipped, and each store is connected once: ten issues from one
    // store give one connection, not ten update requests per save.
    for (const ContinuityIssue* record : records)
        if (store::ModelContext* context = record->modelContext(); context && !stores.contains(context)) {
            stores.insert(context);
            // update() leads to the UpdateRequest that event() catches. On a hidden sheet it does
            // nothing, which is why event() reads on Show as well. With the sheet as context
            // object, the connection ends when the sheet is destroyed.
            connect(context, &store::ModelContext::didSave, this, [this] { update(); });
        }
}

bool ContinuityIssuesSheet::event(QEvent* event)
{
    // Each render reads the issues as they are now; nothing is kept between renders but the
    // values shown, to tell whether anything changed.
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Show)
        takeIssues();
    return QDialog::event(event);
}

// Calls every source again and compares the whole list, fields and order alike, with what is on
// screen. This runs on each update request of the window, so the early return matters: without it
// the cards would be rebuilt over and over, cutting off a slide in progress.
void ContinuityIssuesSheet::takeIssues()
{
    std::vector<Issue> now;
    now.reserve(m_sources.size());
    for (const auto& source : m_sources)
        now.push_back(source());
    if (now == m_issues)
        return;
    // Stored before the two builders run, as both read m_issues and take no arguments.
    m_issues = std::move(now);
    buildBadge();
    buildBody();
}

std::vector<std::pair<ContinuityIssueType, std::vector<ContinuityIssuesSheet::Issue>>>
ContinuityIssuesSheet::grouped(const std::vector<Issue>& issues)
{
    // Keyed by the raw string and not the enum, because the map's key order becomes the order of
    // the groups. Issues of raw types "b", "a", "b" come out as "a" with the second issue, then
    // "b" with the first and third.
    std::map<QString, std::pair<ContinuityIssueType, std::vector<Issue>>> groups;
    for (const Issue& i : issues) {
        auto& group = groups[mirefell::toRaw(i.type)];
        group.first = i.type;
        group.second.push_back(i);
    }
    std::vector<std::pair<ContinuityIssueType, std::vector<Issue>>> out;
    // The lists are moved out, not copied, since the map is dropped on return. An empty input
    // gives an empty result.
    for (auto& [raw, group] : groups)
        out.push_back(std::move(group));
    return out;
}

QString ContinuityIssuesSheet::badgeIcon(const std::vector<Issue>& issues)
{
    const auto any = [&](IssueSeverity s) {
        return std::any_of(issues.begin(), issues.end(), [s](const Issue& i) { return i.severity == s; });
    };
    return any(IssueSeverity::error) ? QStringLiteral("exclamationmark.octagon.fill")
           : any(IssueSeverity::warning) ? QStringLiteral("exclamationmark.triangle.fill")
                                         : QStringLiteral("info.circle.fill");
}

QString ContinuityIssuesSheet::badgeText(qint64 count)
{
    // A count of 1 gives "1 issue"; 0 and 3 give "0 issues" and "3 issues".
    return tr("%1 issue%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// Called once, at the end of each constructor, when m_sources is complete. It installs the sheet's
// layout and the badge slot, which buildBadge() and buildBody() rely on, so those two must come
// last.
void ContinuityIssuesSheet::build()
{
    setObjectName(QStringLiteral("ContinuityIssuesSheet"));
    setWindowTitle(tr("Continuity Check"));
    setWindowModality(Qt::WindowModal);
    resize(560, 640);
    // The first read fills m_issues directly, so the first show finds nothing changed unless an
    // issue was altered in between.
    for (const auto& source : m_sources)
        m_issues.push_back(source());
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // A layout that stays in place for the sheet's lifetime, so a new badge lands at the left of
    // the top row without the row being rebuilt.
    m_badgeSlot = new QHBoxLayout;
    m_badgeSlot->setContentsMargins(0, 0, 0, 0);
    top->addLayout(m_badgeSlot);
    top->addStretch(1);
    auto* title = new QLabel(tr("Continuity Check"), this);
    title->setFont(AppTheme::Typography::headlineSemibold());
    top->addWidget(title);
    top->addStretch(1);
    auto* done = new QDialogButtonBox(this);
    done->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    connect(done, &QDialogButtonBox::accepted, this, &QDialog::accept);
    top->addWidget(done);
    column->addLayout(top);
    buildBadge();
    buildBody();
}

void ContinuityIssuesSheet::buildBadge()
{
    // Deleting a widget also takes it out of its layout, and deleting null on the first call does
    // nothing. The pointer is then cleared because badge() hands it out: it is null while there
    // are no issues, and one fetched earlier is no longer valid after a rebuild.
    delete m_badge;
    m_badge = nullptr;
    if (m_issues.empty())
        return;
    const ThemeColor color = badgeColor(m_issues);
    m_badge = new TintedBox(color.withOpacity(0.12), std::nullopt, this);
    m_badge->setObjectName(QStringLiteral("IssueCountBadge"));
    auto* row = new QHBoxLayout(m_badge);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* icon = new QLabel(m_badge);
    SymbolIcon::showOnLabel(icon, badgeIcon(m_issues), 10, color);
    row->addWidget(icon);
    row->addWidget(new ThemeLabel(badgeText(qint64(m_issues.size())), color, AppTheme::Typography::captionSemibold(), m_badge));
    m_badgeSlot->addWidget(m_badge);
}

void ContinuityIssuesSheet::buildBody()
{
    if (m_body) {
        // The old body is deleted later, from the event loop, so it must be hidden and taken out
        // of the layout now; otherwise it would share the space with the new one until then.
        m_body->hide();
        layout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("ContinuityIssuesBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    // The cast relies on build() having installed a QVBoxLayout. The stretch of 1 gives the body
    // the height left under the top row.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);
    if (m_issues.empty()) {
        auto* empty = new QVBoxLayout;
        empty->setSpacing(16);
        // This stretch and its twin at the end centre the message vertically.
        empty->addStretch(1);
        auto* circle = new TintedBox(AppTheme::Colors::success.withOpacity(0.15), std::nullopt, m_body);
        circle->setObjectName(QStringLiteral("NoIssuesCircle"));
        circle->setFixedSize(100, 100);
        auto* centred = new QVBoxLayout(circle);
        centred->setContentsMargins(0, 0, 0, 0);
        auto* shield = new QLabel(circle);
        shield->setObjectName(QStringLiteral("NoIssuesShield"));
        SymbolIcon::showOnLabel(shield, u"checkmark.shield.fill", 44, AppTheme::Colors::success);
        shield->setAlignment(Qt::AlignCenter);
        centred->addWidget(shield);
        empty->addWidget(circle, 0, Qt::AlignHCenter);
        auto* none = new ThemeLabel(tr("No Issues Found"), AppTheme::Colors::textPrimary, AppTheme::Typography::displaySmall(), m_body);
        none->setAlignment(Qt::AlignCenter);
        empty->addWidget(none);
        auto* passed = new ThemeLabel(tr("Your document passed all continuity checks!"), AppTheme::Colors::textSecondary,
                                      AppTheme::Typography::body(), m_body);
        passed->setAlignment(Qt::AlignCenter);
        passed->setWordWrap(true);
        empty->addWidget(passed);
        empty->addStretch(1);
        column->addLayout(empty, 1);
        // Without issues there is no scroll area and no list; the next change that brings one
        // builds a new body.
        return;
    }
    auto* scroll = new QScrollArea(m_body);
    // Lets the content follow the width of the viewport, so the cards' texts wrap instead of
    // running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 16, 0, 16);
    // Groups 16 apart, and 12 between a group's header and its cards and between the cards; the
    // cards' shadow margins count towards those gaps.
    list->setSpacing(16 - cardShadowMargin);
    // The list returned by grouped() lives until the loop ends, and type and issues refer into it,
    // so nothing made in the loop may hold on to them.
    for (const auto& [type, issues] : grouped(m_issues)) {
        auto* group = new QVBoxLayout;
        group->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(16, 0, 16, 0);
        header->setSpacing(8);
        auto* icon = new QLabel(content);
        icon->setObjectName(QStringLiteral("GroupSymbol"));
        SymbolIcon::showOnLabel(icon, mirefell::symbolName(type), 14, AppTheme::Colors::textSecondary);
        header->addWidget(icon);
        auto* label = new ThemeLabel(mirefell::displayName(type).toUpper(), AppTheme::Colors::textSecondary,
                                     AppTheme::Typography::captionSemibold(), content);
        label->setObjectName(QStringLiteral("GroupHeader"));
        header->addWidget(label);
        header->addStretch(1);
        header->addWidget(new ThemeLabel(QString::number(issues.size()), AppTheme::Colors::textTertiary,
                                         AppTheme::Typography::captionSemibold(), content));
        group->addLayout(header);
        bool first = true;
        for (const Issue& issue : issues) {
            // Copied for the callback, which is called long after the issue in this loop is gone.
            const QString id = issue.id;
            // Opens the card at once if its id was recorded before the rebuild. Ids are removed
            // only when a card is closed, so an issue that disappears and comes back while the
            // sheet lives is open again.
            auto* card = new Card(issue, m_expanded.contains(id),
                                  [this, id](bool open) {
                                      if (open)
                                          m_expanded.insert(id);
                                      else
                                          m_expanded.remove(id);
                                  },
                                  content);
            auto* wrap = new QHBoxLayout;
            // The card's own shadow margin makes up the rest of the 16 points.
            wrap->setContentsMargins(16 - cardShadowMargin, 0, 16 - cardShadowMargin, 0);
            wrap->addWidget(card);
            // After the header, 9 plus the card's top margin of 3 makes 12. Between two cards both
            // margins count, so 6 plus 3 plus 3 makes 12 again.
            group->addSpacing(first ? 12 - cardShadowMargin : 12 - 2 * cardShadowMargin);
            group->addLayout(wrap);
            first = false;
        }
        list->addLayout(group);
    }
    // Takes up the spare height, so a few cards stay at the top instead of being spread over the
    // area.
    list->addStretch(1);
    // The content is handed over after its layout is set, as QScrollArea requires, and belongs to
    // the scroll area from here on.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

} // namespace mirefell
