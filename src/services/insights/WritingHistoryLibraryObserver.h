#pragma once
// Connects the document library to the writing-history tracker: the library's catalog as it
// stands when observation starts is recorded as a catalog snapshot, and every document whose
// saved bytes change afterwards (a save, an imported document stored, a copy written) is
// recorded as a save of that document. The library publishes a catalog change after every
// successful write, with the new content hash already known, so the hashes tell which
// document was written without counting any text here.

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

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
    void catalogChanged();

    DocumentManager& m_library;
    WritingHistoryTrackingService& m_tracker;
    QHash<QUuid, QString> m_hashes;
    bool m_started = false;
};

} // namespace mirefell
