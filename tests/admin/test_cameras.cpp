#include "FindChild.h"
#include "SessionFixture.h"
#include "admin/CameraStore.h"
#include "admin/MasterDataRemoval.h"
#include "admin/frmCamera.h"
#include "admin/frmCameraData.h"
#include "session/Authority.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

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

TEST_P(CameraStoreTest, DialogKeepsAStoredPasswordOutOfSightUntilOneIsTyped)
{
    logOnDesk({{Authority::TableRightsBase + TableId::Cameras, 7}});
    frmCameraData dialog(ws->program, ws->db, ws->session);
    auto *password = child<QLineEdit>(&dialog, QStringLiteral("txtPassword"));
    for (const char *name : {"txtName", "txtAddress", "txtUser"})
        QTest::keyClicks(child<QLineEdit>(&dialog, QLatin1String(name)), QStringLiteral("cam1"));
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    child<QPushButton>(&dialog, QStringLiteral("cmdSave"))->click();
    ASSERT_NE(dialog.CameraID(), 0);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(password->placeholderText().isEmpty()) << "says a password is stored";
    QTest::keyClicks(child<QLineEdit>(&dialog, QStringLiteral("txtName")), QStringLiteral("-2"));
    child<QPushButton>(&dialog, QStringLiteral("cmdUpdate"))->click();
    CameraStore::Source source;
    ASSERT_TRUE(store.source(dialog.CameraID(), source).ok());
    EXPECT_EQ(source.name, QStringLiteral("cam1-2"));
    EXPECT_EQ(source.password, QStringLiteral("s3cret"));
}

// Answers each request with the next body, the last one again once they run out.
class SnapshotServer : public QTcpServer
{
public:
    explicit SnapshotServer(QList<QByteArray> bodies) : m_bodies(std::move(bodies))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    requests << socket->readAll();
                    const QByteArray body = m_bodies.at(std::min(requests.size(), m_bodies.size()) - 1);
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QList<QByteArray> requests;

private:
    QList<QByteArray> m_bodies;
};

QByteArray jpeg(Qt::GlobalColor color)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class CameraWindowTest : public CameraStoreTest
{
protected:
    // The live window of a camera at the address, polling.
    std::unique_ptr<frmCamera> open(const QString &address)
    {
        logOnDesk({{Authority::TableRightsBase + TableId::Cameras, 1}});
        CameraStore::Camera camera{0, QStringLiteral("Lobby"), address, QStringLiteral("viewer"),
                                   QStringLiteral("s3cret")};
        EXPECT_TRUE(SaveNewCamera(store, camera).saved);
        auto window = std::make_unique<frmCamera>(ws->program, ws->db, ws->session);
        window->resize(320, 240);
        window->setCameraID(camera.cameraID);
        return window;
    }
    static QColor shown(frmCamera &window)
    {
        const QImage image = child<QLabel>(&window, QStringLiteral("picCamera"))->pixmap().toImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static QString message(frmCamera &window) { return child<QLabel>(&window, QStringLiteral("picCamera"))->text(); }
};

TEST_P(CameraWindowTest, ShowsEachSnapshotInTurnThenSaysWhenTheAnswerIsNoJpeg)
{
    SnapshotServer server({jpeg(Qt::red), jpeg(Qt::blue), "<html>login</html>"});
    const QString url = QStringLiteral("http://127.0.0.1:%1/snapshot.jpg").arg(server.serverPort());
    auto window = open(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(*window).red() > 200 && shown(*window).blue() < 60; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(*window).blue() > 200 && shown(*window).red() < 60; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(*window).isValid(); }, 5000)) << "no stale picture";
    EXPECT_EQ(message(*window), FormatText(GetText(-29758), {url}));
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests.front().startsWith("GET /snapshot.jpg "));
    EXPECT_TRUE(server.requests.front().contains("Authorization: Basic " + QByteArray("viewer:s3cret").toBase64()));
}

TEST_P(CameraWindowTest, SaysSoWhenNoCameraAnswers)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    auto window = open(QStringLiteral("127.0.0.1:%1").arg(port));
    const QString text = FormatText(GetText(-29759), {QStringLiteral("http://127.0.0.1:%1/snapshot.jpg").arg(port)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return message(*window) == text; }, 5000)) << message(*window).toStdString();
    EXPECT_FALSE(shown(*window).isValid());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, CameraStoreTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Engines, CameraWindowTest, ::testing::Values("sqlite"));
