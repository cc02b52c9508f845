/*
 * Carries calls over plain UDP: sound as raw 16-bit samples and pictures as single JPEGs, each
 * sealed with AES-256-GCM into one datagram. CallNetMedia::userMedia makes the tracks and a
 * CallNetSource that pushes into them; CallNetPeer listens to the tracks added to it and sends
 * what they emit. Each peer draws its own key and hands it over in its session description, so a
 * sender needs the remote description for the key and at least one candidate for the address.
 * Arriving datagrams take the reverse path into remote tracks, which setRemoteDescription creates.
 */
#include "services/call_net_media.h"

#include "services/service_clock.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QNetworkInterface>
#include <QPainter>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QVideoFrame>
#include <QVideoSink>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Plain ints without a lock: the constructors, destructors and close() that change them have to
// run on one thread.
int callNetOpenPeers = 0;
int callNetRunningSources = 0;

// Opens the head of each datagram in clear text, followed by one kind byte: 0 for sound, 1 for a
// picture.
const QByteArray callNetMagic = QByteArrayLiteral("BRVC");
// Each side's AES-256-GCM key for what it receives, named in its own session description.
constexpr int callNetKeyBytes = 32;
constexpr int callNetNonceBytes = 12;
constexpr int callNetTagBytes = 16;

// Nonce, cipher text and tag of the payload; the head is authenticated too.
QByteArray callNetSeal(const QByteArray& key, const QByteArray& head, const QByteArray& plain)
{
    // Laid out as nonce, cipher text, tag: a payload of 1000 bytes gives 12 + 1000 + 16 = 1028.
    // GCM adds no padding, so the cipher text is as long as the payload.
    QByteArray out(callNetNonceBytes + plain.size() + callNetTagBytes, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    // A GCM nonce must not repeat under one key, so each datagram gets fresh random bytes.
    if (RAND_bytes(bytes, callNetNonceBytes) != 1) return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order matters: the head goes in first with a null output, which marks it as
    // authenticated only, then the payload. The tag exists only after the final step. The && chain
    // stops at the first failure, a null context included.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), bytes) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(head.constData()), int(head.size())) == 1 &&
              EVP_EncryptUpdate(ctx, bytes + callNetNonceBytes, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                                int(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, bytes + callNetNonceBytes + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, callNetTagBytes, bytes + callNetNonceBytes + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out : QByteArray();
}

// The payload, or nullopt when the datagram was not sealed with this key or was changed.
std::optional<QByteArray> callNetOpen(const QByteArray& key, const QByteArray& head, const QByteArray& sealed)
{
    // 28 bytes is the least that holds nonce and tag; exactly 28 is an empty payload, which
    // differs from nullopt.
    if (sealed.size() < callNetNonceBytes + callNetTagBytes) return std::nullopt;
    const int size = int(sealed.size()) - callNetNonceBytes - callNetTagBytes;
    QByteArray plain(size, Qt::Uninitialized);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.constData());
    // A copy, because the control call below takes a pointer to non-const data.
    QByteArray tag = sealed.right(callNetTagBytes);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // Mirrors the steps of callNetSeal. The tag has to be set before the final call, which does
    // the comparison; until that succeeds the bytes in plain are unverified, so a failure discards
    // them.
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), bytes) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(head.constData()), int(head.size())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, bytes + callNetNonceBytes, size) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, callNetTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return plain;
}

// Shared by microphone and loudspeaker, so samples pass from one device to the other without
// conversion: one channel, two bytes per sample.
QAudioFormat callNetAudioFormat()
{
    QAudioFormat format;
    format.setSampleRate(CallTrack::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Feeds the tracks of one local stream: capture devices where there are and may be used,
// else a tone and a moving pattern on the service clock.
class CallNetSource : public QObject {
public:
    // The audio track is required; a null video track means a call with sound only and ends the
    // constructor before any camera is looked up.
    CallNetSource(const ServiceClock& clock, std::shared_ptr<CallTrack> audio, std::shared_ptr<CallTrack> video,
                  bool testSources)
        : audio_(std::move(audio)), video_(std::move(video))
    {
        ++callNetRunningSources;
        const QAudioDevice mic = QMediaDevices::defaultAudioInput();
        if (!testSources && !mic.isNull()) {
            mic_ = new QAudioSource(mic, callNetAudioFormat(), this);
            micDevice_ = mic_->start();
            // If the device did not start, the audio track simply gets no samples; the tone does
            // not step in.
            if (micDevice_) connect(micDevice_, &QIODevice::readyRead, this, [this] { readMic(); });
        } else {
            audioTimer_ = clock.makeTimer();
            connect(audioTimer_.get(), &ServiceTimer::timeout, this, [this] { tone(); });
            audioTimer_->start(CallNetMedia::audioFrameMillis);
        }
        if (!video_) return;
        QCameraDevice front;
        // The first camera stands until a front-facing one replaces it. A list of back, front
        // picks the front one; a list without a front camera keeps its first entry.
        for (const QCameraDevice& camera : QMediaDevices::videoInputs())
            if (front.isNull() || camera.position() == QCameraDevice::FrontFace) front = camera;
        if (!testSources && !front.isNull()) {
            camera_ = new QCamera(front, this);
            session_ = new QMediaCaptureSession(this);
            sink_ = new QVideoSink(this);
            session_->setCamera(camera_);
            session_->setVideoSink(sink_);
            connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                const QImage picture = frame.toImage();
                // Fits the picture into 640x480 without distortion, so 1920x1080 becomes 640x360.
                // Frames that cannot be converted to an image are skipped.
                if (!picture.isNull()) video_->pushVideo(picture.scaled(640, 480, Qt::KeepAspectRatio));
            });
            camera_->start();
        } else {
            videoTimer_ = clock.makeTimer();
            connect(videoTimer_.get(), &ServiceTimer::timeout, this, [this] { pattern(); });
            videoTimer_->start(CallNetMedia::videoFrameMillis);
        }
    }
    // Only stops the devices; the objects themselves go as children of this QObject, and the
    // timers with their pointers.
    ~CallNetSource() override
    {
        --callNetRunningSources;
        if (mic_) mic_->stop();
        if (camera_) camera_->stop();
    }

private:
    void readMic()
    {
        // Read before the check, so sound captured while the track is stopped is thrown away
        // instead of piling up in the device.
        const QByteArray samples = micDevice_->readAll();
        if (!samples.isEmpty() && !audio_->stopped()) audio_->pushAudio(samples);
    }

    void tone()
    {
        // Armed again before the stopped check, so the ticks go on for as long as the source
        // lives.
        audioTimer_->start(CallNetMedia::audioFrameMillis);
        if (audio_->stopped()) return;
        // Samples per tick; at 48000 Hz and 20 ms, for example, that would be 960 samples or 1920
        // bytes.
        constexpr int count = CallTrack::sampleRate * CallNetMedia::audioFrameMillis / 1000;
        QByteArray samples(count * 2, Qt::Uninitialized);
        auto* out = reinterpret_cast<qint16*>(samples.data());
        // phase_ runs on across frames, so the 440 Hz wave continues where the last frame ended
        // instead of clicking at each border. The peak of 6000 stays well inside the 16-bit range.
        for (int i = 0; i < count; ++i, ++phase_)
            out[i] = static_cast<qint16>(6000 * std::sin(2 * std::numbers::pi * 440.0 * phase_ / CallTrack::sampleRate));
        audio_->pushAudio(samples);
    }

    void pattern()
    {
        videoTimer_->start(CallNetMedia::videoFrameMillis);
        if (video_->stopped()) return;
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 90));
        QPainter painter(&picture);
        // The bar moves 16 pixels per picture and wraps after 40: step 39 draws at x = 624, where
        // only 16 of its 80 pixels show, and step 40 is back at 0.
        painter.fillRect((step_ * 16) % 640, 0, 80, 480, QColor(240, 200, 40));
        ++step_;
        video_->pushVideo(picture);
    }

    std::shared_ptr<CallTrack> audio_;
    std::shared_ptr<CallTrack> video_;
    std::unique_ptr<ServiceTimer> audioTimer_;
    std::unique_ptr<ServiceTimer> videoTimer_;
    QAudioSource* mic_ = nullptr;
    QIODevice* micDevice_ = nullptr;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoSink* sink_ = nullptr;
    qint64 phase_ = 0;
    int step_ = 0;
};

// What a session description says: its key and, per kind, whether the side sends and receives.
struct CallNetDescription {
    QByteArray key;
    struct Section {
        CallTrack::Kind kind;
        bool sends;
        bool receives;
    };
    QList<Section> sections;

    // The first section of that kind, or null. The pointer goes into sections and lasts only while
    // that list is unchanged.
    const Section* section(CallTrack::Kind kind) const
    {
        for (const Section& s : sections)
            if (s.kind == kind) return &s;
        return nullptr;
    }

    // The directions are those of the side that writes. A section that sends but does not receive
    // becomes an m= line, its a=mid number counted from 0, and a=sendonly. The port on the m= line
    // carries no information here; real ports travel in the candidates.
    QString write(const QString& origin) const
    {
        QString sdp = QStringLiteral("v=0\r\no=- %1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=key:%2\r\n")
                          .arg(origin, QString::fromLatin1(key.toHex()));
        int mid = 0;
        for (const Section& s : sections) {
            const char* direction = s.sends ? (s.receives ? "sendrecv" : "sendonly") : (s.receives ? "recvonly" : "inactive");
            sdp += QStringLiteral("m=%1 9 UDP/BRVC 0\r\na=mid:%2\r\na=%3\r\n")
                       .arg(s.kind == CallTrack::Kind::audio ? "audio" : "video")
                       .arg(mid++)
                       .arg(QLatin1String(direction));
        }
        return sdp;
    }

    // Parses what write() produces and ignores lines it does not know. Trimming removes the
    // carriage return left by the split.
    static CallNetDescription read(const QString& sdp)
    {
        CallNetDescription out;
        for (const QString& raw : sdp.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("a=key:"))) out.key = QByteArray::fromHex(line.mid(6).toLatin1());
            else if (line.startsWith(QLatin1String("m=audio"))) out.sections.push_back({CallTrack::Kind::audio, true, true});
            else if (line.startsWith(QLatin1String("m=video"))) out.sections.push_back({CallTrack::Kind::video, true, true});
            else if (!out.sections.isEmpty() && line.startsWith(QLatin1String("a="))) {
                // Applies to the latest m= line. A section starts as sending and receiving, so
                // sendrecv needs no case, and other attributes such as mid:0 match nothing.
                const QString direction = line.mid(2);
                Section& s = out.sections.back();
                if (direction == QLatin1String("sendonly")) s.receives = false;
                else if (direction == QLatin1String("recvonly")) s.sends = false;
                else if (direction == QLatin1String("inactive")) s.sends = s.receives = false;
            }
        }
        // The key must decode to 32 bytes, that is 64 hex digits. As this throws before returning,
        // a caller's earlier description stays in place.
        if (out.key.size() != callNetKeyBytes) throw std::runtime_error("The session description has no valid key");
        return out;
    }
};

// One connection to one device. Tracks should be added before the offer or answer is created,
// since its directions depend on them. The local description opens the socket, the remote one
// brings key and tracks, and media flows out once a candidate is known too.
class CallNetPeer : public CallPeer {
public:
    CallNetPeer(bool loopbackOnly, bool playAudio, std::shared_ptr<CallNetCounts> counts)
        : loopbackOnly_(loopbackOnly), playAudio_(playAudio), counts_(std::move(counts))
    {
        ++callNetOpenPeers;
        key_.resize(callNetKeyBytes);
        // Fills 8 words of 4 bytes from the system's generator, exactly the 32 bytes reserved
        // above.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key_.data()), callNetKeyBytes / 4);
        origin_ = QString::number(QRandomGenerator::system()->generate64());
    }
    ~CallNetPeer() override { close(); }

    void addTrack(std::shared_ptr<CallTrack> track, std::shared_ptr<CallStream>) override
    {
        if (closed_) throw std::runtime_error("The connection is closed");
        // The connections use the bare pointer; local_ keeps the track alive until the peer itself
        // is gone.
        CallTrack* raw = track.get();
        if (raw->kind() == CallTrack::Kind::audio)
            connect(raw, &CallTrack::audio, this, [this](const QByteArray& samples) { send(0, samples); });
        else
            connect(raw, &CallTrack::video, this, [this](const QImage& picture) { sendPicture(picture); });
        local_.push_back(std::move(track));
    }

    // A kind gets a section if we have a track for it or the options ask to receive it. An option
    // that is missing or not a bool counts as false. With only a microphone and
    // offerToReceiveVideo set, sound is sendonly and video recvonly.
    CallSessionDescription createOffer(const JsonObject& options) override
    {
        const auto wants = [&](std::string_view key) {
            const Json* value = options.if_contains(key);
            return value && value->is_bool() && value->as_bool();
        };
        CallNetDescription offer{key_, {}};
        for (const CallTrack::Kind kind : {CallTrack::Kind::audio, CallTrack::Kind::video}) {
            const bool sends = hasLocal(kind);
            const bool receives = wants(kind == CallTrack::Kind::audio ? "offerToReceiveAudio" : "offerToReceiveVideo");
            if (sends || receives) offer.sections.push_back({kind, sends, receives});
        }
        return {offer.write(origin_), QStringLiteral("offer")};
    }

    CallSessionDescription createAnswer() override
    {
        if (!remote_) throw std::runtime_error("An answer needs the offer first");
        CallNetDescription answer{key_, {}};
        // Keeps the offer's sections and order, with the directions seen from this side. An
        // offered recvonly video answered without a camera gives sends = false and receives =
        // false, so inactive.
        for (const CallNetDescription::Section& s : remote_->sections)
            answer.sections.push_back({s.kind, s.receives && hasLocal(s.kind), s.sends});
        return {answer.write(origin_), QStringLiteral("answer")};
    }

    void setLocalDescription(const CallSessionDescription& description) override
    {
        if (closed_) throw std::runtime_error("The connection is closed");
        local = CallNetDescription::read(description.sdp);
        // A later description replaces local but keeps the socket and its port, and announces no
        // candidates again.
        if (socket_) return;
        socket_ = new QUdpSocket(this);
        // Port 0 lets the system choose a free one; announce() reads it back, so binding has to
        // come first.
        if (!socket_->bind(loopbackOnly_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4), 0))
            throw std::runtime_error("No network port for the call: " + socket_->errorString().toStdString());
        connect(socket_, &QUdpSocket::readyRead, this, [this] { receive(); });
        // Candidates follow the description, as a real connection gathers them afterwards.
        QMetaObject::invokeMethod(this, [this] { announce(); }, Qt::QueuedConnection);
    }

    void setRemoteDescription(const CallSessionDescription& description) override
    {
        if (closed_) throw std::runtime_error("The connection is closed");
        remote_ = CallNetDescription::read(description.sdp);
        for (const CallNetDescription::Section& s : remote_->sections) {
            // A repeated description adds no second track of a kind, and a kind the other side
            // does not send gets none.
            if (!s.sends || remoteTracks_.contains(int(s.kind))) continue;
            auto track = std::make_shared<CallTrack>(s.kind);
            auto stream = std::make_shared<CallStream>();
            stream->tracks.push_back(track);
            // Stored, and for sound with playback started, before the signal, so listeners meet a
            // track that is already wired up.
            remoteTracks_.insert(int(s.kind), track);
            if (s.kind == CallTrack::Kind::audio) startPlayback(*track);
            Q_EMIT remoteTrack(track, {stream});
        }
    }

    void addCandidate(const CallIceCandidate& candidate) override
    {
        if (closed_) throw std::runtime_error("The connection is closed");
        // "candidate:<foundation> <component> udp <priority> <address> <port> typ host"
        const QStringList parts = candidate.candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 6) throw std::runtime_error("Unreadable candidate");
        const QHostAddress address(parts[4]);
        bool ok = false;
        const quint16 port = parts[5].toUShort(&ok);
        if (address.isNull() || !ok || port == 0) throw std::runtime_error("Unreadable candidate");
        // Candidates may arrive before the remote description; they wait here until send() has
        // both.
        targets_.push_back({address, port});
    }

    void close() override
    {
        if (closed_) return;
        // Set before anything is torn down, so a second call, from the destructor or from a
        // listener of a stopping track, returns at once.
        closed_ = true;
        --callNetOpenPeers;
        if (socket_) socket_->close();
        for (auto& track : remoteTracks_) track->stop();
        playback_.reset();
        // Local tracks are only disconnected, not stopped: they belong to the stream, which may
        // feed other connections.
        for (const auto& track : local_) disconnect(track.get(), nullptr, this, nullptr);
    }

    std::optional<CallNetDescription> local;

private:
    bool hasLocal(CallTrack::Kind kind) const
    {
        return std::any_of(local_.begin(), local_.end(), [&](const auto& t) { return t->kind() == kind; });
    }

    void announce()
    {
        // This call was queued, so the connection may have been closed in the meantime.
        if (closed_ || !socket_) return;
        QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
        if (!loopbackOnly_)
            for (const QHostAddress& a : QNetworkInterface::allAddresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) addresses.push_back(a);
        int foundation = 1;
        for (const QHostAddress& a : addresses) {
            // The priority falls with each address: loopback gets 2130706430, the next one
            // 2130706429.
            const QString text = QStringLiteral("candidate:%1 1 udp %2 %3 %4 typ host")
                                     .arg(foundation)
                                     .arg(2130706431 - foundation)
                                     .arg(a.toString())
                                     .arg(socket_->localPort());
            ++foundation;
            // Always the first section, because sound and pictures share the one socket.
            Q_EMIT localCandidate({text, QStringLiteral("0"), 0});
        }
    }

    // False as well while no remote description is set.
    bool remoteReceives(CallTrack::Kind kind) const
    {
        const CallNetDescription::Section* s = remote_ ? remote_->section(kind) : nullptr;
        return s && s->receives;
    }

    void sendPicture(const QImage& picture)
    {
        // send() checks this again; asking here spares the JPEG encoding of pictures nobody takes.
        if (!remoteReceives(CallTrack::Kind::video)) return;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Each picture is complete in itself, so a lost datagram costs that picture and not the
        // ones after it.
        picture.save(&buffer, "JPEG", 60);
        send(1, jpeg);
    }

    void send(char kind, const QByteArray& payload)
    {
        // Media that comes before the connection is ready is dropped, not queued, so nothing is
        // delivered late.
        if (closed_ || !socket_ || !remote_ || targets_.isEmpty()) return;
        if (!remoteReceives(kind == 0 ? CallTrack::Kind::audio : CallTrack::Kind::video)) return;
        const QByteArray head = callNetMagic + kind;
        // Sealed with the receiver's key, while receive() opens with our own: each direction has
        // its own key.
        const QByteArray sealed = callNetSeal(remote_->key, head, payload);
        if (sealed.isEmpty()) return;
        const QByteArray datagram = head + sealed;
        // Head, nonce and tag take 5 + 12 + 16 = 33 bytes, so payloads up to 64967 bytes pass.
        // Larger ones are dropped, since nothing here splits a payload and UDP over IPv4 ends at
        // 65507 bytes.
        if (datagram.size() > 65'000) return;
        // Every candidate until the other side was heard, then the address it spoke from.
        if (heard_)
            socket_->writeDatagram(datagram, heardFrom_.first, heardFrom_.second);
        else
            for (const auto& [address, port] : targets_) socket_->writeDatagram(datagram, address, port);
        // Counts payloads, not datagrams: one sent to three candidates adds one.
        ++(kind == 0 ? counts_->audioSent : counts_->videoSent);
    }

    void receive()
    {
        // One signal may stand for several datagrams, so the queue is emptied each time.
        while (socket_ && socket_->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray datagram(int(socket_->pendingDatagramSize()), Qt::Uninitialized);
            datagram.resize(int(socket_->readDatagram(datagram.data(), datagram.size(), &from, &port)));
            const int headSize = int(callNetMagic.size()) + 1;
            if (datagram.size() < headSize || !datagram.startsWith(callNetMagic)) continue;
            // Only datagrams of this connection open with our own key.
            const std::optional<QByteArray> opened = callNetOpen(key_, datagram.left(headSize), datagram.mid(headSize));
            if (!opened) continue;
            // Comes after the opening on purpose: only a datagram that passed the tag check may
            // settle where we send. The first such address stays for the rest of the connection.
            if (!heard_) {
                heard_ = true;
                heardFrom_ = {from, port};
            }
            // The kind byte is part of the authenticated head, so it cannot have been altered on
            // the way.
            const char kind = datagram.at(callNetMagic.size());
            const QByteArray& payload = *opened;
            if (kind == 0) {
                if (auto track = remoteTracks_.value(int(CallTrack::Kind::audio))) {
                    ++counts_->audioReceived;
                    track->pushAudio(payload);
                    if (playDevice_) playDevice_->write(payload);
                }
            } else if (kind == 1) {
                // Null when the other side announced no video; the picture is then ignored and not
                // counted.
                if (auto track = remoteTracks_.value(int(CallTrack::Kind::video))) {
                    QImage picture;
                    if (picture.loadFromData(payload, "JPEG")) {
                        ++counts_->videoReceived;
                        track->pushVideo(picture);
                    }
                }
            }
        }
    }

    void startPlayback(CallTrack&)
    {
        // Without playback or an output device playDevice_ stays null, and the remote track still
        // gets its samples.
        if (!playAudio_) return;
        const QAudioDevice out = QMediaDevices::defaultAudioOutput();
        if (out.isNull()) return;
        playback_ = std::make_unique<QAudioSink>(out, callNetAudioFormat());
        playDevice_ = playback_->start();
    }

    bool loopbackOnly_;
    bool playAudio_;
    std::shared_ptr<CallNetCounts> counts_;
    bool closed_ = false;
    QByteArray key_;
    QString origin_;
    QUdpSocket* socket_ = nullptr;
    std::optional<CallNetDescription> remote_;
    QList<std::pair<QHostAddress, quint16>> targets_;
    bool heard_ = false;
    std::pair<QHostAddress, quint16> heardFrom_;
    QList<std::shared_ptr<CallTrack>> local_;
    QHash<int, std::shared_ptr<CallTrack>> remoteTracks_;
    std::unique_ptr<QAudioSink> playback_;
    // Belongs to the sink in playback_ and is not deleted here.
    QIODevice* playDevice_ = nullptr;
};

} // namespace

CallNetMedia::CallNetMedia(const ServiceClock& clock, CallNetMediaOptions options) : clock_(clock), options_(options) {}

std::shared_ptr<CallStream> CallNetMedia::userMedia(const JsonObject& constraints)
{
    const Json* audio = constraints.if_contains("audio");
    const Json* video = constraints.if_contains("video");
    // Sound must be exactly true, while video may also be an object, whose contents are not looked
    // at.
    const bool wantsAudio = audio && audio->is_bool() && audio->as_bool();
    const bool wantsVideo = video && (video->is_object() || (video->is_bool() && video->as_bool()));
    if (!wantsAudio) throw std::runtime_error("A call needs the microphone");
    auto stream = std::make_shared<CallStream>();
    auto mic = std::make_shared<CallTrack>(CallTrack::Kind::audio);
    stream->tracks.push_back(mic);
    std::shared_ptr<CallTrack> camera;
    if (wantsVideo) {
        camera = std::make_shared<CallTrack>(CallTrack::Kind::video);
        stream->tracks.push_back(camera);
    }
    // The stream owns the source and the source shares the tracks but does not hold the stream, so
    // dropping the stream ends the capture.
    stream->source = std::make_shared<CallNetSource>(clock_, mic, camera, options_.testSources);
    return stream;
}

std::unique_ptr<CallPeer> CallNetMedia::createPeer(const JsonObject&)
{
    // The configuration is not used. All peers of this backend add to the same counters, which
    // they keep alive themselves.
    return std::make_unique<CallNetPeer>(options_.loopbackOnly, options_.playRemoteAudio, counts_);
}

int CallNetMedia::openPeers() { return callNetOpenPeers; }
int CallNetMedia::runningSources() { return callNetRunningSources; }
