#pragma once
// The sheet that asks for a testimonial. "Share a Testimonial" opens the testimonial page in
// the default browser and counts as shared only when the page could be opened; otherwise the
// sheet stays and says so. "Not Now" puts the question off for 90 days.

#include <QDialog>
#include <QUrl>

#include <functional>

class QAbstractButton;
class QLabel;

namespace mirefell {

class StyledButton;
class TestimonialPromptManager;

class TestimonialPromptView : public QDialog {
    Q_OBJECT
public:
    // `openURL` opens a web page and answers whether it could; none: the desktop's browser.
    explicit TestimonialPromptView(TestimonialPromptManager& manager, QWidget* parent = nullptr,
                                   std::function<bool(const QUrl&)> openURL = {});

    StyledButton* shareButton() const { return m_share; }
    QAbstractButton* notNowButton() const;
    QLabel* errorLabel() const { return m_error; }
    // The sheet's symbol at the top.
    QWidget* symbolView() const { return m_symbol; }

private:
    TestimonialPromptManager& m_manager;
    std::function<bool(const QUrl&)> m_openURL;
    StyledButton* m_share = nullptr;
    QAbstractButton* m_notNow = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_symbol = nullptr;
};

} // namespace mirefell
