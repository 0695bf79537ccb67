#pragma once
// Carries a wish from the view that opens a document's story-structure window to that
// document's planner, whether the window is new or already open: show the template picker, or
// select one plan. A request waits until the planner of its document takes it up (once); a
// planner never takes another document's request. One instance, on the GUI thread; nothing is
// kept when the program quits.

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace mirefell {

class StoryStructurePlannerLaunchCoordinator : public QObject {
    Q_OBJECT
public:
    static StoryStructurePlannerLaunchCoordinator& shared();

    const QSet<QString>& templatePickerDocumentIDs() const { return m_templatePicker; }
    const std::map<QString, QString>& selectedPlanIDs() const { return m_selectedPlans; }

    void requestTemplatePicker(const QString& documentId);
    // True when there was a request for the document (it is gone now).
    bool consumeTemplatePickerRequest(const QString& documentId);
    // Replaces an earlier plan request for the same document.
    void requestOpen(const QString& planId, const QString& documentId);
    std::optional<QString> consumeSelectedPlanRequest(const QString& documentId);

    // Opens (or raises) the story-structure window of a document; the application sets it at
    // start-up. Without it nothing opens.
    void setWindowOpener(std::function<void(const QString& documentId)> opener) { m_opener = std::move(opener); }
    void openWindow(const QString& documentId) const;

signals:
    void templatePickerDocumentIDsChanged();
    void selectedPlanIDsChanged();

private:
    QSet<QString> m_templatePicker;
    std::map<QString, QString> m_selectedPlans;
    std::function<void(const QString&)> m_opener;
};

} // namespace mirefell
