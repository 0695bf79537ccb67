/*
 * Shows which provider answers the next message, the series options that are on, and a passing
 * notice about the provider in use. The widgets follow one pattern: they connect to change signals
 * of AIAssistantViewModel and rebuild their display from it in refresh(), which each constructor
 * also calls once for the first state. User actions go the other way, as setter or dismiss calls
 * on the model. The toast also remembers the id of the notice on display, to tell a repeated
 * signal from a new notice.
 */
#include "views/ai/SeriesProviderRow.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIActionOutcomeBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

// ---- the provider label ----

ChatProviderLabel::ChatProviderLabel(AIAssistantViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("chatProviderLabel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolView(QStringLiteral("sparkles"), 12, AppTheme::Colors::aiGradientStart));
    m_text = new QLabel;
    m_text->setTextFormat(Qt::PlainText);
    setTextStyleFont(m_text, AppTheme::Typography::bodySmall);
    // Ignored drops the text's own width from the layout, so a long provider name does not widen
    // the panel; the stretch of 1 gives the label the room left.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);
    // The braced list deduces a single pointer type, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&AIAssistantViewModel::chatProviderLabelChanged, &AIAssistantViewModel::seriesQuoteLookupChanged,
                        &AIAssistantViewModel::availableModelsChanged, &AIAssistantViewModel::isStreamingChanged})
        connect(&viewModel, signal, this, &ChatProviderLabel::refresh);
    refresh();
}

QString ChatProviderLabel::text() const
{
    return m_text->text();
}

void ChatProviderLabel::refresh()
{
    const QString text = m_viewModel.chatProviderLabel();
    m_text->setText(text);
}

// ---- the series row ----

SeriesProviderRow::SeriesProviderRow(AIAssistantViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("seriesProviderRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_label = new ChatProviderLabel(viewModel);
    column->addWidget(m_label);
    m_caption = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption);
    m_caption->setObjectName(QStringLiteral("seriesOptionsCaption"));
    column->addWidget(m_caption);
    row->addLayout(column, 1);

    m_options = new QToolButton;
    m_options->setObjectName(QStringLiteral("seriesOptionsButton"));
    m_options->setIcon(SymbolIcon::icon(u"ellipsis", AppTheme::Colors::textSecondary));
    m_options->setFixedSize(28, 24);
    m_options->setIconSize(QSize(16, 16));
    m_options->setAutoRaise(true);
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_options->setAccessibleName(tr("Series search options"));
    m_options->setToolTip(tr("Series search options"));
    m_menu = new QMenu(m_options);
    // The menu is filled just before it shows, so its check marks and the Quote Lookup entry match
    // the model at that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &SeriesProviderRow::fillMenu);
    m_options->setMenu(m_menu);
    row->addWidget(m_options, 0, Qt::AlignVCenter);

    for (auto signal : {&AIAssistantViewModel::forceSeriesSearchChanged, &AIAssistantViewModel::seriesQuoteLookupChanged,
                        &AIAssistantViewModel::isStreamingChanged})
        connect(&viewModel, signal, this, &SeriesProviderRow::refresh);
    refresh();
}

QStringList SeriesProviderRow::activeOptions() const
{
    QStringList options;
    if (m_viewModel.seriesQuoteLookup())
        options << tr("Quote Lookup");
    if (m_viewModel.forceSeriesSearch())
        options << tr("Force Series Search");
    return options;
}

bool SeriesProviderRow::offersQuoteLookup() const
{
    if (m_viewModel.seriesQuoteLookup())
        return true;
    const auto& onDevice = m_viewModel.onDeviceChat();
    // isAvailable is a callable that may be empty, so it is tested before it is called; empty
    // counts as unavailable.
    return onDevice.isAvailable && onDevice.isAvailable();
}

void SeriesProviderRow::refresh()
{
    const QStringList options = activeOptions();
    // With both options on, the caption reads "Quote Lookup · Force Series Search"; with none it
    // is hidden and takes no room under the label.
    m_caption->setText(options.join(QStringLiteral(" · ")));
    m_caption->setVisible(!options.isEmpty());
    m_options->setEnabled(!m_viewModel.isStreaming());
}

void SeriesProviderRow::fillMenu()
{
    // The menu owns its actions, so clear() deletes those of the last opening, and their
    // connections go with them.
    m_menu->clear();
    QAction* force = m_menu->addAction(tr("Force Series Search"));
    force->setCheckable(true);
    // Set before the connection below, so showing the current state does not call the setter.
    force->setChecked(m_viewModel.forceSeriesSearch());
    connect(force, &QAction::toggled, &m_viewModel, [this](bool on) { m_viewModel.setForceSeriesSearch(on); });
    if (offersQuoteLookup()) {
        QAction* quote = m_menu->addAction(tr("Quote Lookup"));
        quote->setCheckable(true);
        quote->setChecked(m_viewModel.seriesQuoteLookup());
        connect(quote, &QAction::toggled, &m_viewModel, [this](bool on) { m_viewModel.setSeriesQuoteLookup(on); });
    }
}

// ---- the provider notice ----

ChatProviderToast::ChatProviderToast(AIAssistantViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("chatProviderToast"));
    m_slot = new QVBoxLayout(this);
    m_slot->setContentsMargins(12, 8, 12, 0);
    connect(&viewModel, &AIAssistantViewModel::chatProviderNoticeChanged, this, &ChatProviderToast::refresh);
    refresh();
}

// Brings the banner in line with the model's notice: no notice removes it, the same id keeps it, a
// new id replaces it.
void ChatProviderToast::refresh()
{
    const auto& notice = m_viewModel.chatProviderNotice();
    // The banner may be the sender (its close button): it goes on the next turn of the loop.
    const auto dropBanner = [this] {
        if (m_banner) {
            // Hiding takes the banner out of the layout at once, and clearing the pointer lets
            // refresh() build the next one before the old one is deleted.
            m_banner->hide();
            m_banner->deleteLater();
            m_banner = nullptr;
        }
    };
    if (!notice) {
        dropBanner();
        m_shownID = QUuid();
        setVisible(false);
        return;
    }
    // A repeated signal for the notice on display must not rebuild the banner, which would restart
    // its six seconds and announce it again.
    if (m_banner && m_shownID == notice->id)
        return;
    dropBanner();
    // The id is copied because the close button and the timer use it later, when the model may
    // hold another notice or none.
    const QUuid id = notice->id;
    m_shownID = id;
    const AIActionOutcome outcome{tr("Using ") + notice->destination, notice->message(),
                                  QStringLiteral("arrow.up.right.circle"), AIActionOutcomeTone::info};
    m_banner = new AIActionOutcomeBanner(outcome, [this, id] { m_viewModel.dismissChatProviderNotice(id); });
    m_slot->addWidget(m_banner);
    setVisible(true);
    AppAccessibility::announce(outcome.title + QStringLiteral(". ") + outcome.message);
    // The timer dies with the banner; dismissal by id leaves a newer notice alone.
    QTimer::singleShot(displayMilliseconds, m_banner.data(), [this, id] { m_viewModel.dismissChatProviderNotice(id); });
}

} // namespace mirefell
