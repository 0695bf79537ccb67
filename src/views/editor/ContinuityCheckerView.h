#pragma once
// "Continuity Checker": runs a continuity check over the plain text of the open document and
// lists the issues found, with counts by severity. Opened on a stored issue (from Insights), it
// lists that issue's book's stored issues with the chosen one first, expanded and marked.
//
// The check goes through ContinuityCheckerService with the first stored AI settings (or
// defaults) and every entity profile of the store. The provider's request is awaited on the
// event loop, so the author keeps typing in the editor while it runs. The sheet stores nothing:
// the issues of a check live only here. Closing the sheet does not stop a running check; the
// sheet keeps its state until the screen that owns it asks for a new one.

#include "models/story/ContinuityIssue.h"

#include <QDateTime>
#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class AISettings;
class StyledButton;
namespace ai { class AIServiceManager; }
namespace store { class ModelContext; }
namespace story { class ContinuityCheckerService; }

class ContinuityCheckerView : public QDialog {
    Q_OBJECT
public:
    // What the sheet shows of an issue, copied when the list is filled.
    struct Issue {
        QString id;
        ContinuityIssueType type = ContinuityIssueType::other;
        IssueSeverity severity = IssueSeverity::warning;
        std::optional<QString> entityName;
        QString issueDescription;
        QString originalValue;
        QString conflictingValue;
        QDateTime updatedAt;
        static Issue from(const ContinuityIssue& issue);
    };
    enum class Page { start, loading, error, noIssues, issues };

    // `context` gives the AI settings, the entity profiles and the stored issues (absent: default
    // settings, no profiles, no stored issues); `services` the provider layer (absent: shared).
    ContinuityCheckerView(QString documentContent, std::optional<QString> focusedIssueID,
                          store::ModelContext* context, ai::AIServiceManager* services = nullptr,
                          QWidget* parent = nullptr);
    ~ContinuityCheckerView() override;

    // Starts a check of the document's text. A request while a check runs starts nothing.
    void runCheck();
    void loadFocusedIssueIfNeeded();

    bool isChecking() const { return m_isChecking; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::vector<Issue>& issues() const { return m_issues; }
    Page page() const;
    bool focusedIssueBannerVisible() const;
    QString issueSummaryAccessibilityLabel() const { return summaryLabel(m_issues); }

    static QString summaryLabel(const std::vector<Issue>& issues);
    static QString countText(qsizetype count);
    static QString completionAnnouncement(qsizetype count);
    // The failure shown when the provider's reply is no report the checker can read.
    static QString unreadableReplyMessage();
    // The row's spoken description.
    static QString rowAccessibilityLabel(const Issue& issue, bool highlighted);

    // ---- parts, for the screen and its tests ------------------------------------------------------
    StyledButton* runButton() const { return m_runButton; }
    StyledButton* tryAgainButton() const { return m_tryAgainButton; }
    QPushButton* recheckButton() const { return m_recheckButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QWidget* banner() const { return m_banner; }
    QScrollArea* list() const { return m_scroll; }
    // The row of the issue with this id, if listed.
    QWidget* rowFor(const QString& id) const;

signals:
    void checkingChanged(bool checking);
    void checkFinished();

private:
    void build();
    QWidget* buildStartPage();
    QWidget* buildLoadingPage();
    QWidget* buildErrorPage();
    QWidget* buildNoIssuesPage();
    QWidget* buildIssuesPage();
    void refresh();
    void fillList();
    void finishCheck(std::vector<Issue> issues);
    void failCheck(const QString& message);

    QString m_documentContent;
    std::optional<QString> m_focusedIssueID;
    store::ModelContext* m_context;
    ai::AIServiceManager* m_services;
    // The settings the checker reads: the stored record or a default one owned here. The
    // checker is shared with a running check, which may outlive the sheet.
    std::shared_ptr<AISettings> m_ownSettings;
    std::shared_ptr<story::ContinuityCheckerService> m_checker;

    std::vector<Issue> m_issues;
    bool m_isChecking = false;
    std::optional<QString> m_errorMessage;
    bool m_hasChecked = false;
    std::optional<QString> m_highlightedIssueID;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_startPage = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_noIssuesPage = nullptr;
    QWidget* m_issuesPage = nullptr;
    StyledButton* m_runButton = nullptr;
    StyledButton* m_tryAgainButton = nullptr;
    QPushButton* m_recheckButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_countLabel = nullptr;
    QWidget* m_badges = nullptr;
    QWidget* m_banner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
};

} // namespace mirefell
