// Every temporary copy of the author's text waits in a folder that only the author can open:
// under /tmp another account could otherwise read a manuscript, a report or a dictionary while
// it is written or before it is installed. All of them lie in the program's one private
// temporary folder, which the next start empties of what a kill left behind.

#include "platform/FileCoordinator.h"
#include "platform/PrivateFolder.h"
#include "services/ai/chat/ChatExportService.h"
#include "services/export/AnalysisReportExporter.h"
#include "services/library/LibraryExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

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
        {"chat export",
         [] {
             const auto path = ai::ChatExportService::createTemporaryFile(QStringLiteral("words"), QStringLiteral("Chat.md"));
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
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(privateTemporaryRootPath()).absoluteFilePath())
            << "a folder of its own in the program's temporary folder";
        for (const QString& checked : {folder, privateTemporaryRootPath()}) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(checked).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << checked.toStdString();
        }
        QDir(folder).removeRecursively();
    }

    // Another account's link in the folder's place: nothing is written, there or behind it.
    QTemporaryDir elsewhere;
    QTemporaryDir temporary;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restore = qScopeGuard([&] { saved.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", saved); });
    ASSERT_TRUE(QFile::link(elsewhere.path(), privateTemporaryRootPath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.make().isEmpty());
    }
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
