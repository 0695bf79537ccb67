/*
 * Holds launch requests per document, in a set for the template picker and a map for chosen plans,
 * until a consume call removes them. Each signal goes out after its container has changed, so a
 * slot reads the new state. The window opener is separate: openWindow files no request.
 */
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"

namespace mirefell {

StoryStructurePlannerLaunchCoordinator& StoryStructurePlannerLaunchCoordinator::shared()
{
    static auto* coordinator = new StoryStructurePlannerLaunchCoordinator; // lives until exit
    return *coordinator;
}

void StoryStructurePlannerLaunchCoordinator::requestTemplatePicker(const QString& documentId)
{
    if (m_templatePicker.contains(documentId))
        return;
    m_templatePicker.insert(documentId);
    emit templatePickerDocumentIDsChanged();
}

bool StoryStructurePlannerLaunchCoordinator::consumeTemplatePickerRequest(const QString& documentId)
{
    if (!m_templatePicker.remove(documentId))
        return false;
    emit templatePickerDocumentIDsChanged();
    return true;
}

void StoryStructurePlannerLaunchCoordinator::requestOpen(const QString& planId, const QString& documentId)
{
    m_selectedPlans[documentId] = planId;
    emit selectedPlanIDsChanged();
}

std::optional<QString> StoryStructurePlannerLaunchCoordinator::consumeSelectedPlanRequest(const QString& documentId)
{
    const auto found = m_selectedPlans.find(documentId);
    if (found == m_selectedPlans.end())
        return std::nullopt;
    // Copied out first, because erase destroys the map node that holds the value. Erasing before
    // the signal means a slot that asks again gets nullopt.
    QString planId = found->second;
    m_selectedPlans.erase(found);
    emit selectedPlanIDsChanged();
    return planId;
}

void StoryStructurePlannerLaunchCoordinator::openWindow(const QString& documentId) const
{
    if (m_opener)
        m_opener(documentId);
}

} // namespace mirefell
