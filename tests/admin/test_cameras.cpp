#include "SessionFixture.h"
#include "admin/CameraStore.h"
#include "admin/MasterDataRemoval.h"

namespace {

TEST(CameraAddress, GivesTheSnapshotUrlOrNone)
{
    const struct
    {
        const char *address;
        const char *url; // "" : refused
    } rows[] = {
        {" cam-1 ", "http://cam-1/snapshot.jpg"},
        {"10.0.0.5:8080", "http://10.0.0.5:8080/snapshot.jpg"},
        {"[::1]:81", "http://[::1]:81/snapshot.jpg"},
        {"HTTPS://cam.lobby/img/now.jpg?q=2", "https://cam.lobby/img/now.jpg?q=2"},
        {"http://admin:secret@cam/a.jpg", ""},
        {"rtsp://cam/stream", ""},
        {"cam/snap.jpg", ""},
        {"cam:0", ""},
        {"cam:99999", ""},
        {"lobby cam", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CameraSnapshotUrl(QLatin1String(row.address)).toString(), QLatin1String(row.url)) << row.address;
}

class CameraStoreTest : public SessionTest
{
protected:
    CameraStore store{db};
};

TEST_P(CameraStoreTest, SavingChecksTheFieldsAndKeepsThePasswordUnlessReplaced)
{
    CameraStore::Camera camera{0, QStringLiteral("Lobby"), QStringLiteral("cam1"), QStringLiteral("viewer"),
                               QStringLiteral("s3cret")};
    ASSERT_TRUE(SaveNewCamera(store, camera).saved);
    const struct
    {
        const char *name, *address, *user;
        std::optional<QString> password;
        int16_t message;
        SaveOutcome::Focus focus;
        const char *storedPassword;
    } rows[] = {
        {"", "cam1", "viewer", {}, -29755, SaveOutcome::Focus::Name, "s3cret"},
        {"Lobby", "ftp://cam1", "viewer", {}, -29756, SaveOutcome::Focus::Address, "s3cret"},
        {"Lobby 2", "cam2:8080", "viewer", {}, 0, SaveOutcome::Focus::None, "s3cret"},
        {"Lobby 2", "cam2:8080", "viewer", QStringLiteral("new"), 0, SaveOutcome::Focus::None, "new"},
        {"Lobby 2", "cam2:8080", "", {}, 0, SaveOutcome::Focus::None, ""},
        {"Lobby 2", "cam2:8080", "viewer", {}, 0, SaveOutcome::Focus::None, ""},
    };
    for (const auto &row : rows) {
        CameraStore::Camera typed;
        ASSERT_TRUE(store.load(camera.cameraID, typed).ok());
        typed.name = QLatin1String(row.name);
        typed.address = QLatin1String(row.address);
        typed.user = QLatin1String(row.user);
        typed.password = row.password;
        const SaveOutcome outcome = UpdateCamera(store, typed);
        EXPECT_EQ(outcome.message, row.message) << row.name;
        EXPECT_EQ(outcome.focus, row.focus) << row.name;
        CameraStore::Source source;
        ASSERT_TRUE(store.source(camera.cameraID, source).ok());
        EXPECT_EQ(source.password, QLatin1String(row.storedPassword)) << row.name << " " << row.user;
    }
}

TEST_P(CameraStoreTest, RemovingACameraTakesItsNoteAndEverySubscription)
{
    CameraStore::Camera kept{0, QStringLiteral("Kept"), QStringLiteral("cam1")};
    CameraStore::Camera gone{0, QStringLiteral("Gone"), QStringLiteral("cam2")};
    gone.note = QStringLiteral("back door");
    ASSERT_TRUE(SaveNewCamera(store, kept).saved && SaveNewCamera(store, gone).saved);
    for (qint32 client : {1, 2})
        ASSERT_TRUE(store.subscribe(gone.cameraID, client).ok());
    QList<CameraStore::Choice> offered;
    ASSERT_TRUE(store.unsubscribed(1, offered).ok());
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.front().id, kept.cameraID) << "client 1 has the other one already";

    messages->expect(-29754, 0);
    const RemovalContext context{db, *messages, ws->session.notify, ws->session.authority};
    EXPECT_EQ(RemoveCameras(context, {{gone.cameraID, gone.name}}), QList<qint32>{gone.cameraID});
    EXPECT_EQ(rowCount(TableId::CameraClients), 0);
    EXPECT_EQ(rowCount(TableId::Notes), 0);
    EXPECT_EQ(rowCount(TableId::Cameras), 1);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, CameraStoreTest, ::testing::Values("sqlite", "postgresql"));
