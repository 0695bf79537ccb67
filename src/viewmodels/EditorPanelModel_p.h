/*
 * Holds data and no logic: the services the panel leans on, the text under analysis, the view's
 * choices and the marks of a correction in progress.
 */
#pragma once
// The state of an EditorPanelModel, seen only by its own file.

#include "viewmodels/EditorPanelModel.h"

namespace mirefell {

struct EditorPanelModel::Impl {
    // Has no default value, so the code that creates the struct must set it; being a raw pointer,
    // it does not own the dictionary.
    CustomDictionaryManager* dictionary;
    EditorPanelAIChecks* aiChecks = nullptr;
    std::unique_ptr<EditorPanelScoreHistory> scoreHistory;
    Callbacks callbacks;
    QString scopeID;
    QString documentText;
    bool hasText = false;

    IssueFilterType filterType = IssueFilterType::all;
    bool isAnalyzing = false;
    std::set<EditorSection> expanded{EditorSection::score, EditorSection::corrections};
    std::optional<WritingIssue> selectedIssue;
    QTimer debounce;
    bool isApplyingCorrection = false;
    std::optional<QString> correctionNotice;
    std::optional<QString> pendingProgrammaticText;
    std::vector<WritingIssue> session;
    std::set<QString> sessionIgnoredWords;
    std::vector<QMetaObject::Connection> observers;
    bool active = false;
};

} // namespace mirefell
