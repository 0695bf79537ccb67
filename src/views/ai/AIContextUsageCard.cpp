/*
 * Builds a small card of at most two rows from one set of values: a toggle or plain label about
 * the next message, and a status row with an optional refresh button. The constructor and
 * setValues() store the values and call rebuild(), which retires the old widgets and creates new
 * ones. placeStatusRow() then arranges the status row, and does so again on each resize. Clicks go
 * out through the callbacks held in the values.
 */
#include "views/ai/AIContextUsageCard.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AICapsuleButton.h"
#include "views/components/LayoutRetiring.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

using UsageStatusKind = DocumentContextStatus::Kind;

struct StatusLook {
    QString symbol;
    ThemeColor color;
};

// Picks the symbol and colour of the status row. The switch has no default, so a compiler that
// warns about unhandled enumerators can point to a kind added later. The current kind gets no row
// and ends in the empty fallback.
StatusLook statusLook(const DocumentContextStatus& status)
{
    switch (status.kind) {
    case UsageStatusKind::unavailable: return {QStringLiteral("doc.slash"), AppTheme::Colors::textTertiary};
    case UsageStatusKind::stale: return {QStringLiteral("arrow.triangle.2.circlepath.circle"), AppTheme::Colors::warning};
    case UsageStatusKind::rebuilding: return {QStringLiteral("arrow.clockwise.circle"), AppTheme::Colors::accent};
    case UsageStatusKind::forceResend:
        return {QStringLiteral("exclamationmark.arrow.trianglehead.2.clockwise.rotate.90"), AppTheme::Colors::warning};
    case UsageStatusKind::current: break;
    }
    return {QString(), AppTheme::Colors::textTertiary};
}

// A symbol and a text side by side, as one label.
QWidget* usageLabelRow(const QString& symbol, const QString& text, ThemeColor color, TextStyleFont style,
                       ThemeLabel** label)
{
    // The row starts without a parent; the layout it is added to later takes it over. The label is
    // also handed back through the pointer, which must not be null, because callers set its
    // accessible description.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new SymbolView(symbol, QFontMetrics(style(1.0)).height() * 0.85, color));
    *label = new ThemeLabel(text, color, style);
    layout->addWidget(*label);
    return row;
}

} // namespace

// The default values have no document context but keep the primary toggle on, so such a card
// starts with the label "Chat only right now".
AIContextUsageCard::AIContextUsageCard(QWidget* parent)
    : AIContextUsageCard(Values{}, parent)
{
}

AIContextUsageCard::AIContextUsageCard(Values values, QWidget* parent)
    : QWidget(parent)
    , m_values(std::move(values))
{
    setObjectName(QStringLiteral("aiContextUsageCard"));
    // The layout must exist before rebuild() runs, because that method casts the widget's layout
    // to QVBoxLayout without a check.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    rebuild();
}

void AIContextUsageCard::setValues(Values values)
{
    m_values = std::move(values);
    rebuild();
}

// Missing document context wins over the inclusion flag: false with true still gives the text that
// nothing is attached. The flag decides only between the two remaining texts.
QString AIContextUsageCard::inclusionHelpText(bool hasDocumentContext, bool isIncludingContext)
{
    if (!hasDocumentContext)
        return tr("No manuscript text is attached right now. AI can only use this conversation and any non-manuscript "
                  "grounding already available.");
    if (isIncludingContext)
        return tr("The next message will include grounded context from the current draft.");
    return tr("The next message will run in chat-only manuscript mode. AI must not treat the current draft as attached "
              "until you include it again.");
}

QString AIContextUsageCard::statusText(const DocumentContextStatus& status)
{
    switch (status.kind) {
    case UsageStatusKind::unavailable: return tr("No draft context");
    case UsageStatusKind::stale: return tr("Draft changed");
    case UsageStatusKind::rebuilding: return tr("Refreshing");
    case UsageStatusKind::forceResend: return tr("Always resend full draft");
    case UsageStatusKind::current: break;
    }
    return QString();
}

QString AIContextUsageCard::statusHelpText(const DocumentContextStatus& status)
{
    switch (status.kind) {
    case UsageStatusKind::unavailable: return tr("No manuscript context is currently attached to this chat.");
    case UsageStatusKind::stale:
        return tr("The manuscript changed since the last grounded context refresh. Send a message or refresh manually "
                  "to rebuild it.");
    case UsageStatusKind::rebuilding: return tr("The manuscript context artifact is being rebuilt from the latest document text.");
    case UsageStatusKind::forceResend:
        return tr("Force resend mode bypasses artifact reuse and rebuilds full document context for every message.");
    case UsageStatusKind::current: break;
    }
    return QString();
}

void AIContextUsageCard::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // A button may be rebuilt away from inside its own click: it goes once the click is over.
    retireLayoutItems(layout);
    // These pointed to the retired widgets. Each stays null unless its part is made again below,
    // and hasRows(), placeStatusRow() and the part getters rely on that.
    m_toggle = nullptr;
    m_header = nullptr;
    m_statusRow = nullptr;
    m_statusLayout = nullptr;
    m_status = nullptr;
    m_statusIcon = nullptr;
    m_refresh = nullptr;
    const Values& v = m_values;
    const QString inclusionHelp = inclusionHelpText(v.hasDocumentContext, v.isIncludingContext);

    if (v.showsPrimaryToggle) {
        // The chip needs both a draft to switch and a callback to switch it with; otherwise the
        // same state is shown as a plain label. With a draft, inclusion off and no callback, for
        // example, the label reads "Next message uses chat only".
        if (v.hasDocumentContext && v.onToggleInclusion) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            m_toggle = v.isIncludingContext
                ? new AICapsuleButton(tr("Draft included for next message"), QStringLiteral("doc.text"),
                                      AppTheme::Colors::accent, AppTheme::Colors::accentBackground)
                : new AICapsuleButton(tr("Next message is chat only"), QStringLiteral("doc.slash"),
                                      AppTheme::Colors::error, AppTheme::Colors::error.withOpacity(0.12));
            m_toggle->setObjectName(QStringLiteral("aiContextToggle"));
            setTextStyleFont(m_toggle, AppTheme::Typography::captionSemibold);
            m_toggle->setToolTip(inclusionHelp);
            m_toggle->setAccessibleName(m_toggle->text());
            m_toggle->setAccessibleDescription(inclusionHelp);
            connect(m_toggle, &QAbstractButton::clicked, this, [this] {
                if (m_values.onToggleInclusion)
                    m_values.onToggleInclusion();
            });
            row->addWidget(m_toggle);
            row->addStretch(1);
            layout->addLayout(row);
        } else {
            QString text;
            QString symbol = QStringLiteral("doc.slash");
            ThemeColor color = AppTheme::Colors::textTertiary;
            if (!v.hasDocumentContext) {
                text = tr("Chat only right now");
            } else if (v.isIncludingContext) {
                text = tr("Next message uses this draft");
                symbol = QStringLiteral("doc.text");
                color = AppTheme::Colors::accent;
            } else {
                text = tr("Next message uses chat only");
                color = AppTheme::Colors::textSecondary;
            }
            QWidget* row = usageLabelRow(symbol, text, color, AppTheme::Typography::captionSemibold, &m_header);
            row->setToolTip(inclusionHelp);
            m_header->setAccessibleDescription(inclusionHelp);
            layout->addWidget(row, 0, Qt::AlignLeft);
        }
    }

    if (v.status.kind != UsageStatusKind::current) {
        const StatusLook look = statusLook(v.status);
        m_statusRow = new QWidget;
        m_statusRow->setObjectName(QStringLiteral("aiContextStatusRow"));
        // The row chooses between its two layouts by the width it is given: it must not demand
        // the side-by-side width itself.
        m_statusRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* grid = new QGridLayout(m_statusRow);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        m_statusLayout = grid;
        m_statusIcon = usageLabelRow(look.symbol, statusText(v.status), look.color, AppTheme::Typography::captionSmall,
                                     &m_status);
        m_statusIcon->setToolTip(statusHelpText(v.status));
        m_status->setAccessibleDescription(statusHelpText(v.status));
        // A refresh is offered only for a missing or outdated copy, and only when there is
        // document context. The rebuilding and forced resend kinds show their status alone. A
        // false canRefresh does not hide the button: it disables it and swaps the help text.
        const bool offersRefresh = v.hasDocumentContext && v.onRefresh
            && (v.status.kind == UsageStatusKind::unavailable || v.status.kind == UsageStatusKind::stale);
        if (offersRefresh) {
            m_refresh = new QPushButton(tr("Refresh Context"));
            m_refresh->setObjectName(QStringLiteral("aiRefreshContext"));
            m_refresh->setFlat(true);
            setTextStyleFont(m_refresh, AppTheme::Typography::captionSmall);
            m_refresh->setCursor(Qt::PointingHandCursor);
            m_refresh->setEnabled(v.canRefresh);
            const QString help = v.canRefresh
                ? tr("Rebuild the chat's draft context from the latest manuscript text before your next message.")
                : tr("Draft context refresh is unavailable while the chat is already rebuilding or when no draft text is "
                     "attached.");
            m_refresh->setToolTip(help);
            m_refresh->setAccessibleDescription(help);
            connect(m_refresh, &QPushButton::clicked, this, [this] {
                if (m_values.onRefresh)
                    m_values.onRefresh();
            });
        }
        layout->addWidget(m_statusRow);
        m_stacked = false;
        placeStatusRow();
    }
    updateGeometry();
    update();
}

// Runs on every rebuild and resize, so it must cope with a missing status row, and it leaves the
// grid alone while the choice of layout stays the same. An empty grid is filled in any case, which
// is how a new row gets its first placement.
void AIContextUsageCard::placeStatusRow()
{
    if (!m_statusLayout)
        return;
    QGridLayout* grid = m_statusLayout;
    // The 24 is the card's left and right margins of 12 each; the 6 below is the gap between label
    // and button. At a width of 300, 276 is left: a label of 150 with a button of 130 needs 286
    // and stacks, while with a button of 120 it needs exactly 276 and stays side by side.
    const int available = width() - 24;
    const int needed = m_statusIcon->sizeHint().width() + 6 + (m_refresh ? m_refresh->sizeHint().width() : 0);
    // Without a button there is nothing to stack, and a width of 0 gives no basis for a choice.
    const bool stacked = m_refresh && width() > 0 && needed > available;
    if (grid->count() > 0 && stacked == m_stacked)
        return;
    m_stacked = stacked;
    // Both widgets leave their old cells before they are placed again. On the first pass neither
    // is in the grid yet, and the removal does nothing.
    grid->removeWidget(m_statusIcon);
    if (m_refresh)
        grid->removeWidget(m_refresh);
    grid->addWidget(m_statusIcon, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (m_refresh) {
        if (stacked) {
            grid->addWidget(m_refresh, 1, 0, Qt::AlignLeft);
            // Stretch factors stay in the grid between calls, so both branches set both columns to
            // undo the other layout.
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 0);
        } else {
            // Column 1 stays empty and takes the spare width, which pushes the button in column 2
            // to the trailing edge.
            grid->addWidget(m_refresh, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
            grid->setColumnStretch(0, 0);
            grid->setColumnStretch(1, 1);
        }
    } else {
        grid->setColumnStretch(1, 1);
    }
}

void AIContextUsageCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStatusRow();
}

// False when the primary toggle is off and the status is current, the one combination that leaves
// the card empty.
bool AIContextUsageCard::hasRows() const
{
    return m_toggle || m_header || m_statusRow;
}

AICapsuleButton* AIContextUsageCard::toggleChip() const { return m_toggle; }
QLabel* AIContextUsageCard::headerLabel() const { return m_header; }
QWidget* AIContextUsageCard::statusRow() const { return m_statusRow; }
QLabel* AIContextUsageCard::statusLabel() const { return m_status; }
QPushButton* AIContextUsageCard::refreshButton() const { return m_refresh; }

void AIContextUsageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
}

} // namespace mirefell
