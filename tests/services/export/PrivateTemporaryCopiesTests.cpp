// Every temporary copy of the author's text waits in a folder that only the author can open:
// under /tmp another account could otherwise read a manuscript, a report or a dictionary while
// it is written or before it is installed.

#include "platform/FileCoordinator.h"
#include "services/export/AnalysisReportExporter.h"
#include "services/library/LibraryExporter.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace mirefell;

TEST(PrivateTemporaryCopies, ReportsSharesAndExportsWaitInFoldersOthersCannotOpen)
{
    struct Case {
        const char* name;
        std::function<QString()> make; // the path of the temporary copy
    };
    const std::vector<Case> cases{
        {"analysis report",
         [] {
             const auto path = AnalysisReportExporter::createTemporaryFile("report", QStringLiteral("Report.md"));
             return path ? *path : QString();
         }},
        {"document share",
         [] {
             const auto path = LibraryExporter::createTemporaryDocumentShareFile("words", QStringLiteral("Book"),
                                                                                QStringLiteral("md"), FileCoordinator::shared());
             return path ? *path : QString();
         }},
        {"document export",
         [] {
             const QString path = LibraryExporter::temporaryExportURL(QStringLiteral("Book"), QStringLiteral("rtf"));
             return FileCoordinator::shared().write(path, QByteArray("{\\rtf1 words}")) ? path : QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        ASSERT_FALSE(path.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        EXPECT_NE(QFileInfo(folder).absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath())
            << "a folder of its own";
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        QDir(folder).removeRecursively();
    }
}
