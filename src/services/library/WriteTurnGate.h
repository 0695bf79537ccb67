#pragma once
// Opened once, to hand a document's write turn to the writer waiting for it.

#include <QObject>

namespace mirefell {

class WriteTurnGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

} // namespace mirefell
