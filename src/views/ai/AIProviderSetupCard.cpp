/*
 * Lays out the setup card in one pass in the constructor and paints its rounded background by
 * hand. The provider rows come from a local table, which also fills the name list handed out
 * later; they are plain labels and react to nothing. The one control is a custom-painted button
 * whose click runs the callback stored in the card. The explanation line is the only text that can
 * be replaced after construction.
 */
#include "views/ai/AIProviderSetupCard.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The full-width "Open Settings" button on the assistant's gradient.
class SetupSettingsButton : public QAbstractButton {
public:
    // A bare QAbstractButton has neither look nor size of its own, so the cursor, focus policy and
    // size policy are set here, and sizeHint() and paintEvent() supply the rest.
    explicit SetupSettingsButton(const QString& text)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height follows the current font, so a larger chat text size makes a taller button: a
    // font 16 high gives 40. With the fixed vertical policy that is the final height, while 160 is
    // just a starting width that the layout may stretch.
    QSize sizeHint() const override { return QSize(160, QFontMetrics(font()).height() + 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so the pressed look dims the gradient, the icon and the
        // text together.
        if (isDown())
            painter.setOpacity(0.8);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        // Spans the present width, so both end colours stay at the button's edges after a resize.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
        gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
        painter.fillPath(path, gradient);
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1.5));
            painter.drawPath(path.translated(0, 0));
        }
        const QFontMetrics metrics(font());
        // Icon and text are centred as one group. With a width of 300, a font height of 20 and
        // text 100 wide, the icon side is 18, the total 124 and x 88, so the text starts at 112.
        const int textWidth = metrics.horizontalAdvance(text());
        const double side = metrics.height() * 0.9;
        const double total = side + 6 + textWidth;
        const double x = (width() - total) / 2;
        SymbolIcon::paint(painter, QRectF(x, (height() - side) / 2, side, side), u"gear", Qt::white);
        painter.setPen(Qt::white);
        painter.setFont(font());
        // The 2 extra pixels leave room for rounding, so the last letter is not clipped.
        painter.drawText(QRectF(x + side + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

AIProviderSetupCard::AIProviderSetupCard(std::function<void()> onShowSettings, QWidget* parent)
    : QWidget(parent)
    , m_onShowSettings(std::move(onShowSettings))
{
    setObjectName(QStringLiteral("aiProviderSetupCard"));
    // Made before it joins a chat surface: the stored size is the one that surface shows.
    const AIChatTextSize size = storedAIChatTextSize();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* title = new ThemeLabel(tr("Get Started with AI"), AppTheme::Colors::textPrimary);
    setAIChatFont(title, AIChatFont::headlineSemibold, size);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* explanation = new ThemeLabel(tr("Add an API key from any supported provider to unlock AI writing assistance."),
                                       AppTheme::Colors::textSecondary);
    setAIChatFont(explanation, AIChatFont::bodySmall, size);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    column->addWidget(explanation);
    m_explanation = explanation;

    struct ProviderRow {
        QString name;
        QString icon;
        QString hint;
    };
    // Product names stand outside tr() because they read the same in every language; the hints can
    // be translated.
    const ProviderRow rows[] = {
        {QStringLiteral("OpenAI"), QStringLiteral("brain"), tr("platform.openai.com/api-keys")},
        {QStringLiteral("Anthropic"), QStringLiteral("cpu"), tr("console.anthropic.com")},
        {QStringLiteral("Google Gemini"), QStringLiteral("sparkle"), tr("aistudio.google.com/apikey")},
        {QStringLiteral("Ollama"), QStringLiteral("desktopcomputer"), tr("Free · Local · ") + QStringLiteral("ollama.com")},
    };
    auto* providers = new QVBoxLayout;
    providers->setContentsMargins(0, 6, 0, 6);
    providers->setSpacing(8);
    for (const ProviderRow& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* symbol = new SymbolView(row.icon, 14, AppTheme::Colors::accent);
        // One slot width for all symbols makes the names start at the same place in each row.
        symbol->setSlotWidth(24);
        line->addWidget(symbol);
        auto* name = new ThemeLabel(row.name, AppTheme::Colors::textPrimary);
        setAIChatFont(name, AIChatFont::bodySmall, size);
        // The provider's name is read whole; in a narrow card only the address gives way.
        name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(name);
        line->addStretch(1);
        auto* hint = new ThemeLabel(row.hint, AppTheme::Colors::textTertiary);
        setAIChatFont(hint, AIChatFont::captionSmall, size);
        line->addWidget(hint);
        providers->addLayout(line);
        // Recorded in row order, so providerNames() needs no search through the labels.
        m_providerNames << row.name;
    }
    column->addLayout(providers);

    auto* open = new SetupSettingsButton(tr("Open Settings"));
    open->setObjectName(QStringLiteral("aiSetupOpenSettings"));
    setAIChatFont(open, AIChatFont::bodySmallSemibold, size);
    // The callback is read from the member at the time of the click, and the card as context ends
    // the connection when it is destroyed.
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_onShowSettings)
            m_onShowSettings();
    });
    m_openSettings = open;
    column->addWidget(open);
}

void AIProviderSetupCard::setExplanation(const QString& text)
{
    m_explanation->setText(text);
}

QString AIProviderSetupCard::explanation() const
{
    return m_explanation->text();
}

QStringList AIProviderSetupCard::providerNames() const
{
    return m_providerNames;
}

// A plain QWidget subclass draws no background by itself. The colour is resolved at each paint, so
// a repaint after a change of appearance picks up the new one.
void AIProviderSetupCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
}

} // namespace mirefell
