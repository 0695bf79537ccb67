// Saves one library document over and over through DocumentManager, each save with a new
// generation of text ("g<N> " repeated, then "end<N>"), printing "saved <N>" after each.
// Tests kill it at random moments and check that the file always holds one whole generation.
//   mirefell-test-library-saver DOCUMENTS_FOLDER DOCUMENT_ID
#include "platform/Settings.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    auto settings = Settings::inMemory();
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = QString::fromLocal8Bit(argv[1]);
    DocumentManager library(std::move(options));
    library.setAutoSaveEnabled(false);
    auto document = library.document(QString::fromLocal8Bit(argv[2]));
    if (!document)
        return 3;
    library.openDocument(*document);
    for (int generation = 1; generation < 100000; ++generation) {
        const QString token = QStringLiteral("g%1 ").arg(generation);
        library.editCurrentDocument(
            [&](WritingDocument& d) { d.content = AttributedString(token.repeated(20000) + QStringLiteral("end%1").arg(generation)); });
        library.markDocumentModified();
        if (!QCoro::waitFor(library.saveCurrentDocument(false)))
            return 4;
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
    return 0;
}
