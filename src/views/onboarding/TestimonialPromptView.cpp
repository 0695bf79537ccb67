#include "views/onboarding/TestimonialPromptView.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "views/components/GradientSymbol.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The heart on a page of text, 48 points, filled with the AI gradient from the top-leading to
// the bottom-trailing corner; the colours are resolved as it paints, so it follows the appearance.
class TestimonialGradientSymbol : public QWidget {
public:
    explicit TestimonialGradientSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintGradientSymbol(painter, QRectF(rect()), u"heart.text.square.fill",
                            AppTheme::Colors::aiGradientStart.resolve(this), AppTheme::Colors::aiGradientEnd.resolve(this));
    }
};

// "Not Now": a plain button, no bezel, its text in the tertiary text colour (resolved as it
// paints, so it follows the appearance); the focus shows as a thin accent outline.
class TestimonialPlainButton : public QAbstractButton {
public:
    TestimonialPlainButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(AppTheme::Typography::bodySmall());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 16, std::max(24, metrics.height() + 8)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor ink = AppTheme::Colors::textTertiary.resolve(this);
        if (isDown())
            ink.setAlphaF(ink.alphaF() * 0.6f);
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
};

} // namespace

TestimonialPromptView::TestimonialPromptView(TestimonialPromptManager& manager, QWidget* parent,
                                             std::function<bool(const QUrl&)> openURL)
    : QDialog(parent), m_manager(manager), m_openURL(std::move(openURL))
{
    setObjectName(QStringLiteral("TestimonialPromptView"));
    setWindowTitle(tr("Enjoying Mirefell?"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(400);
    if (!m_openURL)
        m_openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 20);
    column->setSpacing(20);
    m_symbol = new TestimonialGradientSymbol(this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 0, 16, 0);
    texts->setSpacing(8);
    auto* title = new ThemeLabel(tr("Enjoying Mirefell?"), AppTheme::Colors::textPrimary, AppTheme::Typography::displaySmall());
    title->setAlignment(Qt::AlignCenter);
    auto* body = new ThemeLabel(tr("Your feedback helps other writers discover the tools that work best for them. "
                                   "We’d love to hear about your experience."),
                                AppTheme::Colors::textSecondary, AppTheme::Typography::body());
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(body);
    column->addLayout(texts);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(12);
    m_share = new StyledButton(tr("Share a Testimonial"), PrimaryButtonStyle{}, this);
    m_share->setSymbol(QStringLiteral("square.and.pencil"));
    // No key presses it: the prompt comes up on its own, often while the author is typing, and
    // a Return or a space meant for the draft must not send them to the web page.
    m_share->setAutoDefault(false);
    m_share->setMinimumHeight(40);
    auto* notNow = new TestimonialPlainButton(tr("Not Now"), this);
    notNow->setObjectName(QStringLiteral("notNowButton"));
    m_notNow = notNow;
    // Wrapped anywhere, so the whole address shows, however long its unbroken text.
    auto* error = new ThemeLabel(QString(), ThemeColor::palette(QPalette::WindowText), AppTheme::Typography::body(), this);
    error->setWordWrap(true);
    m_error = error;
    m_error->setAlignment(Qt::AlignCenter);
    m_error->hide();
    buttons->addWidget(m_share);
    buttons->addWidget(m_error);
    buttons->addWidget(notNow, 0, Qt::AlignHCenter);
    column->addLayout(buttons);

    connect(m_share, &QPushButton::clicked, this, [this] {
        const QUrl url = TestimonialPromptManager::testimonialURL();
        if (!m_openURL(url)) {
            // Nothing was shared: the question stays, with the address to open by hand.
            m_error->setText(tr("The testimonial page could not be opened. You can visit %1 in your browser.")
                                 .arg(url.toString()));
            m_error->show();
            adjustSize(); // taller by the message, never cut
            return;
        }
        m_manager.markSubmitted();
        accept();
    });
    connect(notNow, &QPushButton::clicked, this, [this] {
        m_manager.markDismissed();
        reject();
    });
    // The sheet itself holds the focus when it opens, not a button: Tab reaches the buttons.
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);
}

QAbstractButton* TestimonialPromptView::notNowButton() const
{
    return m_notNow;
}

} // namespace mirefell
