#pragma once
// Connects the document library to the writing-history tracker: the library's catalog as it
// stands when observation starts is recorded as a catalog snapshot, and every successful write
// of a document's text (DocumentManager::documentWritten: a save, a restore, an imported
// document stored) is recorded as one save of that document, with the catalog as the write
// left it; a write made while the catalog is still loading is recorded once it is in.

#include "models/writing/WritingDocument.h"

#include <QObject>

#include <vector>

namespace mirefell {

class DocumentManager;
class WritingHistoryTrackingService;

class WritingHistoryLibraryObserver : public QObject {
    Q_OBJECT
public:
    WritingHistoryLibraryObserver(DocumentManager& library, WritingHistoryTrackingService& tracker,
                                  QObject* parent = nullptr);

    // Records a catalog snapshot of the library now and follows its saves from here on. Each
    // later configure() of the library hands its store to the tracker and records again.
    void start();

private:
    void documentWritten(const WritingDocument& written);

    DocumentManager& m_library;
    WritingHistoryTrackingService& m_tracker;
    bool m_started = false;
    bool m_waitingForCatalog = false; // started, the catalog still loading
    std::vector<WritingDocument> m_earlyWrites; // written before the catalog was in
};

} // namespace mirefell
