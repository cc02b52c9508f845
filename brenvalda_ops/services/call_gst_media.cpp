/*
 * Captures this device's sound and picture with GStreamer, sends them over WebRTC and decodes what
 * the other side sends. userMedia() builds one capture pipeline per local stream, and createPeer()
 * one pipeline per connection. addTrack() joins them by registering the connection's appsrc with
 * the capture's feed, which copies captured buffers to it on a streaming thread. Pictures,
 * candidates and new remote tracks go back to the objects' own thread through queued calls. Tracks
 * have to be added before the offer or answer that should announce them, and close() leaves the
 * feeds before it stops the pipeline.
 */
#include "services/call_gst_media.h"

#include "model/json_members.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QDebug>
#include <QHash>
#include <QImage>
#include <QMediaDevices>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counters for the whole process. They are atomic because streaming threads raise some of them
// while other threads read them.
std::atomic<int> callGstOpenPeers = 0;
std::atomic<int> callGstRunningSources = 0;
std::atomic<int> callGstSoundsReceived = 0;

// What the media is made of: sound is 20 ms blocks of 48 kHz mono, pictures 640 x 480 at 15
// per second; on the wire Opus and VP8.
constexpr const char* callGstAudioRaw = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
// BGRx takes 4 bytes a pixel, which callGstPicture() relies on. Square pixels make the scaler keep
// the shape of the picture instead of stretching it.
constexpr const char* callGstVideoRaw = "video/x-raw,format=BGRx,width=640,height=480,framerate=15/1,pixel-aspect-ratio=1/1";
// The payload numbers here and in the next caps have to equal the "pt" set on the payloaders in
// addTrack(), or the filter behind the payloader would not link.
constexpr const char* callGstAudioRtp = "application/x-rtp,media=audio,encoding-name=OPUS,payload=96,clock-rate=48000";
constexpr const char* callGstVideoRtp =
    "application/x-rtp,media=video,encoding-name=VP8,payload=97,clock-rate=90000,rtcp-fb-nack-pli=(boolean)true";

// An element the calls cannot do without, and the package named to the user when it is missing.
struct CallGstNeed {
    const char* element;
    const char* package;
};

// pulsesrc, v4l2src and autoaudiosink are not in this table: the code tests for them where it
// wants them and has a substitute for each.
constexpr CallGstNeed callGstNeeds[] = {
    {"webrtcbin", "gstreamer1.0-plugins-bad"},     {"dtlssrtpenc", "gstreamer1.0-plugins-bad"},
    {"srtpenc", "gstreamer1.0-plugins-bad"},       {"nicesrc", "gstreamer1.0-nice"},
    {"nicesink", "gstreamer1.0-nice"},             {"rtpbin", "gstreamer1.0-plugins-good"},
    {"rtpopuspay", "gstreamer1.0-plugins-good"},   {"rtpopusdepay", "gstreamer1.0-plugins-good"},
    {"rtpvp8pay", "gstreamer1.0-plugins-good"},    {"rtpvp8depay", "gstreamer1.0-plugins-good"},
    {"vp8enc", "gstreamer1.0-plugins-good"},       {"vp8dec", "gstreamer1.0-plugins-good"},
    {"opusenc", "gstreamer1.0-plugins-base"},      {"opusdec", "gstreamer1.0-plugins-base"},
    {"appsrc", "gstreamer1.0-plugins-base"},       {"appsink", "gstreamer1.0-plugins-base"},
    {"audioconvert", "gstreamer1.0-plugins-base"}, {"audioresample", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"}, {"videoscale", "gstreamer1.0-plugins-base"},
    {"videorate", "gstreamer1.0-plugins-base"},    {"audiotestsrc", "gstreamer1.0-plugins-base"},
    {"videotestsrc", "gstreamer1.0-plugins-base"},
};

// The static initialiser runs once even when several threads arrive together. A library already
// initialised elsewhere in the process is left as it is.
void callGstInit()
{
    // The media library is the process's, set up once.
    [[maybe_unused]] static const bool ready = [] {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        return true;
    }();
}

bool callGstHas(const char* factory)
{
    // The lookup returns a reference, which is released at once; only the fact that it was found
    // matters.
    GstElementFactory* found = gst_element_factory_find(factory);
    if (found) gst_object_unref(found);
    return found != nullptr;
}

QStringList callGstMissing()
{
    // Factories can be looked up only after the library is set up. Each entry of the result reads
    // like "nicesrc (gstreamer1.0-nice)".
    callGstInit();
    QStringList out;
    for (const CallGstNeed& need : callGstNeeds) {
        if (callGstHas(need.element)) continue;
        out << QStringLiteral("%1 (%2)").arg(QLatin1String(need.element), QLatin1String(need.package));
    }
    return out;
}

// Names everything that is missing in one error, where callGstMake() would stop at the first
// element.
void callGstRequireAll()
{
    const QStringList missing = callGstMissing();
    if (!missing.isEmpty())
        throw std::runtime_error("calls need GStreamer elements this computer lacks: " + missing.join(QStringLiteral(", ")).toStdString());
}

// The new element has a floating reference, which the bin takes over when the element is added to
// it.
GstElement* callGstMake(const char* factory, const char* name = nullptr)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) throw std::runtime_error(std::string("calls need the GStreamer element \"") + factory + "\"");
    return element;
}

// Skips a property the installed element does not have, where g_object_set() would log a warning.
// The value travels as a variable argument, so its type must have the width of the property.
void callGstSetIfExists(GObject* object, const char* property, auto value)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(object), property)) g_object_set(object, property, value, nullptr);
}

GstCaps* callGstCaps(const char* text) { return gst_caps_from_string(text); }

GstElement* callGstCapsFilter(const char* caps)
{
    GstElement* filter = callGstMake("capsfilter");
    GstCaps* c = callGstCaps(caps);
    // The filter takes its own reference to the caps, so the one made here is released.
    g_object_set(filter, "caps", c, nullptr);
    gst_caps_unref(c);
    return filter;
}

// Adds the elements to the bin and links them in order.
void callGstChain(GstBin* bin, std::initializer_list<GstElement*> elements)
{
    GstElement* previous = nullptr;
    for (GstElement* element : elements) {
        // Added before it is linked, because elements can be linked only under a common parent.
        // From here on the bin owns the element, also when the link fails and this throws.
        gst_bin_add(bin, element);
        if (previous && !gst_element_link(previous, element))
            throw std::runtime_error(std::string("the call media could not link ") + GST_ELEMENT_NAME(previous) + " to " +
                                     GST_ELEMENT_NAME(element));
        previous = element;
    }
}

// Logs the errors of a pipeline; the media of one call never stops the program.
GstBusSyncReply callGstOnBus(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        qWarning().noquote() << "Call media:" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << (error ? error->message : "")
                             << (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
    }
    return GST_BUS_DROP;
}

// Errors are handled on the thread that posts them, so no event loop has to watch the bus. The
// caller owns the returned pipeline and must set it to NULL before dropping it.
GstElement* callGstPipeline(const char* name)
{
    GstElement* pipeline = gst_pipeline_new(name);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, callGstOnBus, nullptr, nullptr);
    gst_object_unref(bus);
    return pipeline;
}

// Gives a null image when the sample has no buffer, no size or too few bytes, so callers test
// isNull() before they use it.
QImage callGstPicture(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0;
    int height = 0;
    if (!buffer || !gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height)) return {};
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    QImage picture;
    // A 640 x 480 picture needs 1,228,800 bytes. The QImage only wraps the mapped memory, so
    // copy() is needed before the buffer is unmapped below.
    if (map.size >= gsize(width) * height * 4)
        picture = QImage(map.data, width, height, width * 4, QImage::Format_RGB32).copy();
    gst_buffer_unmap(buffer, &map);
    return picture;
}

// The running time of the element's pipeline now; none until the element plays. A pipeline on
// its way to playing hands its elements the clock before their base time: a stamp taken in
// between reads the clock's absolute time, far ahead, and the connection holds that stream
// back until then.
GstClockTime callGstRunningTime(GstElement* element)
{
    // The state is read under the object's lock because other threads change it.
    GST_OBJECT_LOCK(element);
    const bool playing = GST_STATE(element) == GST_STATE_PLAYING;
    GST_OBJECT_UNLOCK(element);
    return playing ? gst_element_get_current_running_time(element) : GST_CLOCK_TIME_NONE;
}

// One local track's buffers on their way to the connections it was added to.
struct CallGstFeed {
    std::shared_ptr<CallTrack> track;
    std::atomic<int>* sent = nullptr;
    // Guards sinks: push() runs on a capture thread while connections attach and detach from
    // theirs.
    std::mutex lock;
    std::vector<GstElement*> sinks; // appsrc of each connection, referenced

    void push(GstBuffer* buffer)
    {
        // A disabled or stopped track sends nothing at all; no silence or black picture takes its
        // place.
        if (!track->enabled() || track->stopped()) return;
        std::lock_guard<std::mutex> hold(lock);
        for (GstElement* sink : sinks) {
            // Each connection stamps the buffer on its own clock; one that does not play yet
            // (a live source) takes nothing.
            const GstClockTime now = callGstRunningTime(sink);
            if (!GST_CLOCK_TIME_IS_VALID(now)) continue;
            // The copy shares the media bytes but has its own stamps, so several connections can
            // each set their time. Pushing hands the copy over, also when it is refused.
            GstBuffer* copy = gst_buffer_copy(buffer);
            GST_BUFFER_PTS(copy) = now;
            GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
            // Counts buffers taken per connection: one block accepted by two connections counts as
            // 2.
            if (gst_app_src_push_buffer(GST_APP_SRC(sink), copy) == GST_FLOW_OK) ++*sent;
        }
    }
    // Holds a reference of its own, so the appsrc stays valid for push() until detach() drops it.
    void attach(GstElement* sink)
    {
        std::lock_guard<std::mutex> hold(lock);
        sinks.push_back(GST_ELEMENT(gst_object_ref(sink)));
    }
    void detach(GstElement* sink)
    {
        // push() holds the same lock, so once detach() returns no buffer is on its way into this
        // sink. An unknown sink is ignored.
        std::lock_guard<std::mutex> hold(lock);
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (*it == sink) {
                gst_object_unref(*it);
                sinks.erase(it);
                return;
            }
    }
    ~CallGstFeed()
    {
        for (GstElement* sink : sinks) gst_object_unref(sink);
    }
};

// The microphone (and camera) of one local stream, or the test sources in their place.
class CallGstCapture : public QObject {
public:
    // Keeps only the addresses of the counters, so counts must outlive the capture. The feeds are
    // filled before the pipeline starts, because the callbacks use them from the first sample on.
    CallGstCapture(const CallGstMediaOptions& options, CallGstCounts& counts, std::shared_ptr<CallTrack> audio,
                   std::shared_ptr<CallTrack> video)
    {
        pipeline_ = callGstPipeline("call-capture");
        audio_.track = std::move(audio);
        audio_.sent = &counts.audioSent;
        video_.track = std::move(video);
        video_.sent = &counts.videoSent;
        try {
            buildAudio(options);
            if (video_.track) buildVideo(options);
            // Only a plain failure is refused. A live source may report that it is still starting
            // or has no preroll, and both are normal.
            if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
                throw std::runtime_error("the microphone could not be started");
        } catch (...) {
            // The destructor does not run when a constructor throws, so the pipeline is stopped
            // and released here.
            gst_element_set_state(pipeline_, GST_STATE_NULL);
            gst_object_unref(pipeline_);
            throw;
        }
        // Counted only once the pipeline has started; halt() takes it back exactly once.
        ++callGstRunningSources;
        running_ = true;
        for (const auto& track : {audio_.track, video_.track})
            if (track) connect(track.get(), &CallTrack::ended, this, [this] { trackEnded(); });
    }
    ~CallGstCapture() override
    {
        // Stopping the pipeline ends its threads before the feeds and this object, which the
        // callbacks point to, go away.
        halt();
        gst_object_unref(pipeline_);
    }

    // Finds the feed by the track's identity, nullptr for a track of another stream. The pointer
    // leads into this object, so the caller has to keep the capture alive with it.
    CallGstFeed* feedOf(const CallTrack* track)
    {
        if (audio_.track.get() == track) return &audio_;
        if (video_.track.get() == track) return &video_;
        return nullptr;
    }

private:
    void buildAudio(const CallGstMediaOptions& options)
    {
        const QAudioDevice mic = QMediaDevices::defaultAudioInput();
        GstElement* source = nullptr;
        // The test tone steps in when it is asked for, when there is no microphone or when
        // pulsesrc is not installed.
        if (!options.testSources && !mic.isNull() && callGstHas("pulsesrc")) {
            source = callGstMake("pulsesrc");
            g_object_set(source, "device", mic.id().constData(), nullptr);
        } else {
            source = callGstMake("audiotestsrc");
            // 960 samples at 48,000 per second make one block of 20 ms. Being live, the source
            // paces itself by the clock instead of running as fast as it can.
            g_object_set(source, "is-live", TRUE, "samplesperbuffer", 960, "volume", 0.2, nullptr);
        }
        GstElement* sink = callGstMake("appsink");
        callGstChain(GST_BIN(pipeline_), {source, callGstMake("audioconvert"), callGstMake("audioresample"),
                                          callGstCapsFilter(callGstAudioRaw), sink});
        listen(sink, false);
    }

    void buildVideo(const CallGstMediaOptions& options)
    {
        // The front camera where one is named, else the first.
        QCameraDevice camera;
        // The first camera is taken at once and a front camera found later replaces it. A back and
        // a front camera give the front one; two without a position give the first, and of several
        // front cameras the last wins.
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (camera.isNull() || device.position() == QCameraDevice::FrontFace) camera = device;
        GstElement* source = nullptr;
        // v4l2src opens a device by its path, so an id of another form falls back to the test
        // picture.
        if (!options.testSources && !camera.isNull() && camera.id().startsWith("/dev/") && callGstHas("v4l2src")) {
            source = callGstMake("v4l2src");
            g_object_set(source, "device", camera.id().constData(), nullptr);
        } else {
            source = callGstMake("videotestsrc");
            g_object_set(source, "is-live", TRUE, nullptr);
            // The pattern is an enumeration; this call sets it from its short name.
            gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
        }
        GstElement* scale = callGstMake("videoscale");
        // Fills up with borders instead of distorting: a 1280 x 720 picture becomes 640 x 360 with
        // 60 rows of border above and below.
        callGstSetIfExists(G_OBJECT(scale), "add-borders", TRUE);
        GstElement* sink = callGstMake("appsink");
        callGstChain(GST_BIN(pipeline_), {source, callGstMake("videoconvert"), scale, callGstMake("videorate"),
                                          callGstCapsFilter(callGstVideoRaw), sink});
        listen(sink, true);
    }

    void listen(GstElement* sink, bool picture)
    {
        // Samples are handed on as they come, without waiting for their time. At most two are kept
        // and the older one is dropped, so a slow reader delays the picture or sound but never
        // blocks the source.
        g_object_set(sink, "sync", FALSE, "max-buffers", 2u, "drop", TRUE, "emit-signals", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = picture ? &CallGstCapture::onPicture : &CallGstCapture::onSound;
        // The callbacks get a bare pointer to this object, so the pipeline must have stopped
        // before the object goes.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    }

    // Runs on a streaming thread. The pulled sample belongs to this function, and the result stays
    // OK without a sample so that the pipeline keeps running.
    static GstFlowReturn onSound(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<CallGstCapture*>(data);
        if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
            if (GstBuffer* buffer = gst_sample_get_buffer(sample)) self->audio_.push(buffer);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    // Also on a streaming thread. It feeds the connections first, then makes a picture for the
    // local view.
    static GstFlowReturn onPicture(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<CallGstCapture*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        if (GstBuffer* buffer = gst_sample_get_buffer(sample)) self->video_.push(buffer);
        // The own picture is drawn from the same capture.
        if (self->video_.track->enabled()) {
            QImage picture = callGstPicture(sample);
            // Delivered on the capture's own thread. The call holds the track itself and is
            // dropped by Qt if the capture is destroyed first.
            if (!picture.isNull())
                QMetaObject::invokeMethod(self, [track = self->video_.track, picture] { track->pushVideo(picture); },
                                          Qt::QueuedConnection);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    // One pipeline serves both tracks, so it stops only when both have ended: a stopped microphone
    // leaves a running camera alone. A stream without a camera counts its video as done.
    void trackEnded()
    {
        const bool audioDone = !audio_.track || audio_.track->stopped();
        const bool videoDone = !video_.track || video_.track->stopped();
        if (audioDone && videoDone) halt();
    }

    // May be called twice, by the last ended track and by the destructor; running_ keeps the
    // counter from falling a second time.
    void halt()
    {
        if (!running_) return;
        running_ = false;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        --callGstRunningSources;
    }

    GstElement* pipeline_ = nullptr;
    CallGstFeed audio_;
    CallGstFeed video_;
    bool running_ = false;
};

// Reads a promise's answer; throws the element's error.
GstStructure* callGstAwait(GstPromise* promise, const char* what)
{
    // Blocks the calling thread until the element answers. The promise is used up on every path,
    // and the structure returned is the caller's to free; it is nullptr when the answer has no
    // content.
    const GstPromiseResult result = gst_promise_wait(promise);
    if (result != GST_PROMISE_RESULT_REPLIED) {
        gst_promise_unref(promise);
        throw std::runtime_error(std::string("the call connection did not ") + what);
    }
    const GstStructure* reply = gst_promise_get_reply(promise);
    // The reply belongs to the promise, so it is copied before the promise is released.
    GstStructure* copy = reply ? gst_structure_copy(reply) : nullptr;
    gst_promise_unref(promise);
    // An element reports failure as a normal reply with an "error" field, so a promise that was
    // replied to is not yet a success.
    if (copy && gst_structure_has_field(copy, "error")) {
        GError* error = nullptr;
        gst_structure_get(copy, "error", G_TYPE_ERROR, &error, nullptr);
        const std::string text = std::string("the call connection could not ") + what + ": " + (error ? error->message : "");
        g_clear_error(&error);
        gst_structure_free(copy);
        throw std::runtime_error(text);
    }
    return copy;
}

// Turns the text form into GStreamer's own. The caller frees the result; a type other than offer
// or answer, or a text that does not parse, throws.
GstWebRTCSessionDescription* callGstDescription(const CallSessionDescription& d)
{
    GstWebRTCSDPType type;
    if (d.type == QLatin1String("offer"))
        type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (d.type == QLatin1String("answer"))
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else
        throw std::runtime_error("a session description is an offer or an answer");
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = d.sdp.toUtf8();
    // A description without a media section is refused as well, since it would leave nothing to
    // connect.
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()), sdp) != GST_SDP_OK ||
        gst_sdp_message_medias_len(sdp) == 0) {
        gst_sdp_message_free(sdp);
        throw std::runtime_error("the session description cannot be read");
    }
    // The new description takes over sdp, which is why only the failing path above frees it.
    return gst_webrtc_session_description_new(type, sdp);
}

// One connection to another side, with a pipeline of its own. Its public methods and queued calls
// work on the object's thread; the static callbacks run on GStreamer's threads, where they leave
// the remote tracks and closed_ alone and queue the rest.
class CallGstPeer : public CallPeer {
public:
    CallGstPeer(std::shared_ptr<CallGstCounts> counts, bool playAudio) : counts_(std::move(counts)), playAudio_(playAudio)
    {
        pipeline_ = callGstPipeline("call-peer");
        webrtc_ = callGstMake("webrtcbin");
        // Sound and picture share one transport instead of opening one each.
        g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        gst_bin_add(GST_BIN(pipeline_), webrtc_);
        GstElement* ice = nullptr;
        g_object_get(webrtc_, "ice-agent", &ice, nullptr);
        if (ice) {
            // Host candidates over UDP only: the configuration names no relays.
            callGstSetIfExists(G_OBJECT(ice), "ice-tcp", FALSE);
            gst_object_unref(ice);
        }
        // Both handlers get a bare pointer to this object; close() disconnects them.
        g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(&CallGstPeer::onCandidate), this);
        g_signal_connect(webrtc_, "pad-added", G_CALLBACK(&CallGstPeer::onPad), this);
        ++callGstOpenPeers;
    }
    ~CallGstPeer() override
    {
        // close() sets the pipeline to NULL, which must come before its last reference is dropped.
        // webrtc_ is owned by the pipeline and goes with it.
        close();
        gst_object_unref(pipeline_);
    }

    // Takes only a track whose stream was made by userMedia(), since the buffers come from that
    // capture's feed. A second track of a kind already sent is ignored without an error.
    void addTrack(std::shared_ptr<CallTrack> track, std::shared_ptr<CallStream> stream) override
    {
        openOrThrow();
        auto capture = stream ? std::dynamic_pointer_cast<CallGstCapture>(stream->source) : nullptr;
        CallGstFeed* feed = capture ? capture->feedOf(track.get()) : nullptr;
        if (!feed) throw std::runtime_error("a connection carries only this device's own microphone and camera");
        const bool audio = track->kind() == CallTrack::Kind::audio;
        if ((audio && sendsAudio_) || (!audio && sendsVideo_)) return;

        GstElement* source = callGstMake("appsrc");
        GstCaps* raw = callGstCaps(audio ? callGstAudioRaw : callGstVideoRaw);
        // Without blocking, a slow connection cannot hold up the capture thread. The limits are
        // about two thirds of a second of sound (64,000 of 96,000 bytes a second) and four
        // pictures of 1,228,800 bytes. The time format fits the stamps that push() sets.
        g_object_set(source, "caps", raw, "is-live", TRUE, "format", GST_FORMAT_TIME, "block", FALSE,
                     "max-bytes", guint64(audio ? 64'000 : 4 * 640 * 480 * 4), nullptr);
        gst_caps_unref(raw);
        callGstSetIfExists(G_OBJECT(source), "leaky-type", 2); // drop the oldest while the link is not up
        GstElement* payloaded = nullptr;
        if (audio) {
            GstElement* pay = callGstMake("rtpopuspay");
            g_object_set(pay, "pt", 96u, nullptr);
            payloaded = callGstCapsFilter(callGstAudioRtp);
            callGstChain(GST_BIN(pipeline_), {source, callGstMake("audioconvert"), callGstMake("audioresample"),
                                              callGstMake("opusenc"), pay, payloaded});
        } else {
            GstElement* encoder = callGstMake("vp8enc");
            // Tuned for live use: the shortest deadline and a fast setting over quality. A key
            // frame comes at least every 30 pictures, so every 2 seconds at 15 per second. The
            // deadline is cast because the property is 64 bits wide.
            g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "target-bitrate", 600'000, "keyframe-max-dist", 30,
                         nullptr);
            GstElement* pay = callGstMake("rtpvp8pay");
            g_object_set(pay, "pt", 97u, nullptr);
            payloaded = callGstCapsFilter(callGstVideoRtp);
            callGstChain(GST_BIN(pipeline_),
                         {source, callGstMake("queue"), callGstMake("videoconvert"), encoder, pay, payloaded});
        }
        // Requesting the pad makes webrtcbin create a transceiver for this track.
        GstPad* sink = gst_element_request_pad_simple(webrtc_, "sink_%u");
        GstPad* out = gst_element_get_static_pad(payloaded, "src");
        const bool linked = sink && gst_pad_link(out, sink) == GST_PAD_LINK_OK;
        gst_object_unref(out);
        if (linked) {
            GObject* transceiver = nullptr;
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "transceiver"))
                g_object_get(sink, "transceiver", &transceiver, nullptr);
            if (transceiver) {
                GstCaps* rtp = callGstCaps(audio ? callGstAudioRtp : callGstVideoRtp);
                // Sending and receiving share this transceiver, which is why receive() adds none
                // for a kind that is already sent.
                g_object_set(transceiver, "codec-preferences", rtp, "direction",
                             GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
                gst_caps_unref(rtp);
                g_object_unref(transceiver);
            }
        }
        // Drops only the reference held here; the pad stays with webrtcbin.
        if (sink) gst_object_unref(sink);
        if (!linked) throw std::runtime_error("the call connection could not take the track");
        if (playing_)
            for (GstElement* e : {source, payloaded}) gst_element_sync_state_with_parent(e);
        (audio ? sendsAudio_ : sendsVideo_) = true;
        // Joined last, after the link has succeeded, so a failed addTrack() leaves no sink behind
        // in the feed.
        feed->attach(source);
        attached_.emplace_back(feed, source);
        capture_ = std::move(capture);
    }

    // The receiving transceivers must exist before the offer is made, or it would not mention
    // those kinds. webrtcbin takes requests only once it has left the NULL state, hence play()
    // before created().
    CallSessionDescription createOffer(const JsonObject& options) override
    {
        openOrThrow();
        if (JsonMembers::flag(options, "offerToReceiveAudio")) receive(CallTrack::Kind::audio);
        if (JsonMembers::flag(options, "offerToReceiveVideo")) receive(CallTrack::Kind::video);
        play();
        return created("create-offer", "offer", "make an offer");
    }

    CallSessionDescription createAnswer() override
    {
        openOrThrow();
        // remoteSet_ becomes true only after webrtcbin has accepted a remote description.
        if (!remoteSet_) throw std::runtime_error("an answer needs the offer first");
        return created("create-answer", "answer", "make an answer");
    }

    void setLocalDescription(const CallSessionDescription& description) override
    {
        openOrThrow();
        play();
        GstWebRTCSessionDescription* d = callGstDescription(description);
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc_, "set-local-description", d, promise);
        // Emitting the signal does not hand over the description, so it is freed here before the
        // wait, which may throw.
        gst_webrtc_session_description_free(d);
        if (GstStructure* reply = callGstAwait(promise, "take its own session description")) gst_structure_free(reply);
    }

    // Blocks until webrtcbin has accepted or refused the description. Tracks this side sends
    // should already be added, as receive() looks at what is being sent.
    void setRemoteDescription(const CallSessionDescription& description) override
    {
        openOrThrow();
        GstWebRTCSessionDescription* d = callGstDescription(description);
        // What the other side sends is received even where this side sends nothing of it.
        if (d->type == GST_WEBRTC_SDP_TYPE_OFFER)
            for (guint i = 0; i < gst_sdp_message_medias_len(d->sdp); ++i) {
                const char* media = gst_sdp_media_get_media(gst_sdp_message_get_media(d->sdp, i));
                // With an offer of sound and picture and only the microphone added, sound is
                // skipped as already sent and the picture gets a receive-only transceiver.
                if (g_strcmp0(media, "audio") == 0) receive(CallTrack::Kind::audio);
                if (g_strcmp0(media, "video") == 0) receive(CallTrack::Kind::video);
            }
        play();
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc_, "set-remote-description", d, promise);
        gst_webrtc_session_description_free(d);
        if (GstStructure* reply = callGstAwait(promise, "take the other session description")) gst_structure_free(reply);
        // Reached only on success, since callGstAwait() throws on a refusal.
        remoteSet_ = true;
    }

    void addCandidate(const CallIceCandidate& candidate) override
    {
        openOrThrow();
        const QByteArray text = candidate.candidate.trimmed().toUtf8();
        // A candidate line has at least eight fields: foundation, component, transport, priority,
        // address, port, the word "typ" and the type.
        if (!text.startsWith("candidate:") || text.split(' ').size() < 8) throw std::runtime_error("unreadable candidate");
        // Without an index the first media section is meant. A negative one is refused before the
        // cast to unsigned would turn it into a huge number.
        const int line = candidate.sdpMLineIndex.value_or(0);
        if (line < 0) throw std::runtime_error("unreadable candidate");
        g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(line), text.constData());
    }

    // Can be called again without effect. closed_ is set first, so calls already queued by the
    // other threads find it and do nothing.
    void close() override
    {
        if (closed_) return;
        closed_ = true;
        // Comes before the pipeline stops, so the capture no longer pushes into it, and before
        // capture_ is released, because the feeds lie inside that capture.
        for (auto& [feed, source] : attached_) feed->detach(source);
        attached_.clear();
        g_signal_handlers_disconnect_by_data(webrtc_, this);
        // Waits for the connection's threads: no notice comes after this.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        for (auto& track : remoteTracks_) track->stop();
        // If the stream is gone already, this drops the last hold on the capture and stops the
        // microphone and camera.
        capture_.reset();
        --callGstOpenPeers;
    }

private:
    void openOrThrow() const
    {
        if (closed_) throw std::runtime_error("the call connection is closed");
    }

    // Starts the pipeline at the first need; later calls return at once. A start still under way
    // counts as playing here.
    void play()
    {
        if (playing_) return;
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw std::runtime_error("the call connection could not be started");
        playing_ = true;
    }

    // A receive-only transceiver for a kind this side does not send.
    void receive(CallTrack::Kind kind)
    {
        bool& has = kind == CallTrack::Kind::audio ? receivesAudio_ : receivesVideo_;
        // At most one receiving transceiver per kind, however often an offer or option asks for
        // it.
        if (has || (kind == CallTrack::Kind::audio ? sendsAudio_ : sendsVideo_)) return;
        GstCaps* caps = callGstCaps(kind == CallTrack::Kind::audio ? callGstAudioRtp : callGstVideoRtp);
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps, &transceiver);
        gst_caps_unref(caps);
        // webrtcbin keeps its own reference to the transceiver, so the returned one is dropped.
        if (transceiver) gst_object_unref(transceiver);
        has = true;
    }

    // Shared by createOffer() and createAnswer(): emits the action, waits for the reply and reads
    // the description from the named field. That name also becomes the type of the result.
    CallSessionDescription created(const char* action, const char* field, const char* what)
    {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc_, action, nullptr, promise);
        GstStructure* reply = callGstAwait(promise, what);
        GstWebRTCSessionDescription* d = nullptr;
        // Yields a separate copy of the description, so the reply can be freed first and d is
        // released on its own.
        if (reply) gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &d, nullptr);
        if (reply) gst_structure_free(reply);
        if (!d) throw std::runtime_error(std::string("the call connection gave no ") + field);
        gchar* text = gst_sdp_message_as_text(d->sdp);
        CallSessionDescription out{QString::fromUtf8(text), QString::fromLatin1(field)};
        g_free(text);
        gst_webrtc_session_description_free(d);
        return out;
    }

    // On the connection's own thread.
    static void onCandidate(GstElement*, guint line, gchar* candidate, gpointer data)
    {
        auto* self = static_cast<CallGstPeer*>(data);
        // The text is valid only during the signal, so it is copied before the call is queued.
        const QString text = QString::fromUtf8(candidate);
        // An empty candidate marks the end of the list and is not passed on.
        if (text.isEmpty()) return;
        QMetaObject::invokeMethod(self, [self, text, line] {
            if (!self->closed_) Q_EMIT self->localCandidate({text, std::nullopt, int(line)});
        }, Qt::QueuedConnection);
    }

    // On a streaming thread: a stream of the other side begins; decode it here.
    static void onPad(GstElement*, GstPad* pad, gpointer data)
    {
        auto* self = static_cast<CallGstPeer*>(data);
        // The signal also comes for the sink pads that addTrack() requests; only source pads carry
        // the other side's media.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
        GstCaps* caps = gst_pad_get_current_caps(pad);
        // A new pad may not have fixed caps yet, so what it could carry is asked instead.
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure* s = caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
        const QByteArray media = s ? QByteArray(gst_structure_get_string(s, "media")) : QByteArray();
        const QByteArray encoding = s ? QByteArray(gst_structure_get_string(s, "encoding-name")).toUpper() : QByteArray();
        if (caps) gst_caps_unref(caps);
        // The codec must match as well as the kind. Other streams go to a fakesink, because a pad
        // left unlinked would make the flow fail.
        const bool audio = media == "audio" && encoding == "OPUS";
        const bool video = media == "video" && encoding == "VP8";
        QByteArray description;
        if (audio)
            description = QByteArray("queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! ") +
                          (self->playAudio_ ? "autoaudiosink name=out" : "fakesink name=out sync=false");
        else if (video)
            description = "queue ! rtpvp8depay ! vp8dec ! videoconvert ! videoscale ! video/x-raw,format=BGRx ! "
                          "appsink name=out sync=false max-buffers=2 drop=true";
        else
            description = "fakesink sync=false";
        GError* error = nullptr;
        // TRUE gives the bin a pad of its own for the open input of the first element; it is the
        // "sink" pad linked below.
        GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        if (!bin) {
            qWarning().noquote() << "Call media: cannot decode the other side:" << (error ? error->message : "");
            g_clear_error(&error);
            return;
        }
        gst_bin_add(GST_BIN(self->pipeline_), bin);
        // The bin for an unknown stream has no element of this name, so it gets neither callback
        // nor probe.
        if (GstElement* out = gst_bin_get_by_name(GST_BIN(bin), "out")) {
            if (video) {
                GstAppSinkCallbacks callbacks{};
                callbacks.new_sample = &CallGstPeer::onRemotePicture;
                gst_app_sink_set_callbacks(GST_APP_SINK(out), &callbacks, self, nullptr);
            } else if (GstPad* in = gst_element_get_static_pad(out, "sink")) {
                // The probe sits before the sound output, so sound is counted in the same way when
                // it ends in a fakesink and is not played.
                gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, &CallGstPeer::onRemoteSound, self, nullptr);
                gst_object_unref(in);
            }
            gst_object_unref(out);
        }
        // The pipeline is already running and does not start later additions by itself. The bin is
        // started before it is linked, so the first data finds it ready.
        gst_element_sync_state_with_parent(bin);
        GstPad* in = gst_element_get_static_pad(bin, "sink");
        if (in) {
            if (gst_pad_link(pad, in) != GST_PAD_LINK_OK) qWarning() << "Call media: cannot take the other side's stream";
            gst_object_unref(in);
        }
        if (!audio && !video) return;
        const CallTrack::Kind kind = audio ? CallTrack::Kind::audio : CallTrack::Kind::video;
        // The track is created on the object's own thread, since remoteTracks_ has no lock.
        QMetaObject::invokeMethod(self, [self, kind] { self->arrived(kind); }, Qt::QueuedConnection);
    }

    static GstPadProbeReturn onRemoteSound(GstPad*, GstPadProbeInfo*, gpointer data)
    {
        // Counts buffers and lets each one pass unchanged. Runs on a streaming thread, hence the
        // atomic counters.
        ++static_cast<CallGstPeer*>(data)->counts_->audioReceived;
        ++callGstSoundsReceived;
        return GST_PAD_PROBE_OK;
    }

    static GstFlowReturn onRemotePicture(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<CallGstPeer*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        // The picture is a deep copy, so the sample can be released right after it.
        QImage picture = callGstPicture(sample);
        gst_sample_unref(sample);
        if (picture.isNull()) return GST_FLOW_OK;
        ++self->counts_->videoReceived;
        QMetaObject::invokeMethod(self, [self, picture] {
            // Looked up when the call runs, not when it is queued: the track is missing until
            // arrived() has run, and a closed connection shows no more pictures.
            if (const auto track = self->remoteTracks_.value(int(CallTrack::Kind::video)); track && !self->closed_)
                track->pushVideo(picture);
        }, Qt::QueuedConnection);
        return GST_FLOW_OK;
    }

    // Makes one track per kind and ignores a further stream of the same kind. Sound and picture
    // join the same remote stream, whichever comes first.
    void arrived(CallTrack::Kind kind)
    {
        if (closed_ || remoteTracks_.contains(int(kind))) return;
        auto track = std::make_shared<CallTrack>(kind);
        if (!remoteStream_) remoteStream_ = std::make_shared<CallStream>();
        remoteStream_->tracks.push_back(track);
        remoteTracks_.insert(int(kind), track);
        Q_EMIT remoteTrack(track, {remoteStream_});
    }

    // Shared with the media object, so the streaming threads can still count after that object is
    // gone.
    std::shared_ptr<CallGstCounts> counts_;
    bool playAudio_;
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    std::shared_ptr<CallGstCapture> capture_;
    // The feeds this connection is joined to, each with its appsrc. Neither pointer is owned: the
    // feed lies in the capture and the appsrc belongs to the pipeline.
    std::vector<std::pair<CallGstFeed*, GstElement*>> attached_;
    bool sendsAudio_ = false;
    bool sendsVideo_ = false;
    bool receivesAudio_ = false;
    bool receivesVideo_ = false;
    bool playing_ = false;
    bool remoteSet_ = false;
    bool closed_ = false;
    std::shared_ptr<CallStream> remoteStream_;
    QHash<int, std::shared_ptr<CallTrack>> remoteTracks_;
};

} // namespace

// The media library is set up at the first call (each way into it does), not with the window.
CallGstMedia::CallGstMedia(CallGstMediaOptions options) : options_(options) {}

std::shared_ptr<CallStream> CallGstMedia::userMedia(const JsonObject& constraints)
{
    const Json* audio = constraints.if_contains("audio");
    const Json* video = constraints.if_contains("video");
    // Sound must be asked for with a plain true. Video may be true or an object, whose contents
    // are not read, so {"audio": true, "video": {}} gives both tracks.
    const bool wantsAudio = audio && audio->is_bool() && audio->as_bool();
    const bool wantsVideo = video && (video->is_object() || (video->is_bool() && video->as_bool()));
    if (!wantsAudio) throw std::runtime_error("a call needs the microphone");
    callGstRequireAll();
    auto stream = std::make_shared<CallStream>();
    auto mic = std::make_shared<CallTrack>(CallTrack::Kind::audio);
    stream->tracks.push_back(mic);
    std::shared_ptr<CallTrack> camera;
    if (wantsVideo) {
        camera = std::make_shared<CallTrack>(CallTrack::Kind::video);
        stream->tracks.push_back(camera);
    }
    // The stream owns the capture through source, so the devices run while the stream or a
    // connection using it is held, or until its tracks have ended.
    stream->source = std::make_shared<CallGstCapture>(options_, *counts_, mic, camera);
    return stream;
}

std::unique_ptr<CallPeer> CallGstMedia::createPeer(const JsonObject&)
{
    callGstRequireAll();
    // Without an output device or autoaudiosink the connection still works: the sound is decoded
    // and counted but not played.
    const bool play = options_.playRemoteAudio && !QMediaDevices::defaultAudioOutput().isNull() &&
                      callGstHas("autoaudiosink");
    return std::make_unique<CallGstPeer>(counts_, play);
}

QStringList CallGstMedia::missingElements() { return callGstMissing(); }
int CallGstMedia::openPeers() { return callGstOpenPeers; }
int CallGstMedia::runningSources() { return callGstRunningSources; }
int CallGstMedia::soundsReceived() { return callGstSoundsReceived; }
