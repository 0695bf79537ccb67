#pragma once
// Connects the document library to the writing-history tracker: the library's catalog as it
// stands when observation starts is recorded as a catalog snapshot, and every successful write
// of a document's text afterwards (DocumentManager::documentWritten: a save, a restore, an
// imported document stored) is recorded as one save of that document, with the catalog as the
// write left it.

#include <QObject>

namespace mirefell {

class DocumentManager;
class WritingDocument;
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
};

} // namespace mirefell
