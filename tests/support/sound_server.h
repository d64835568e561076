// A PulseAudio server of the test's own: an ordinary process (as root too), its socket,
// state and configuration in a folder of its own, with a null sink whose monitor is a
// source. This process and its children reach it through PULSE_SERVER and never start a
// server of their own; ALSA, for PortAudio, knows only a null device, so the machine's own
// sound devices and sound server stay out of the test.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace zelvoran::testing {

class SoundServer {
 public:
  explicit SoundServer(std::string sink) : sink_(std::move(sink)) {
    WriteFile(dir_.File("client.conf"), "autospawn = no\n");
    WriteFile(dir_.File("asound.conf"), "pcm.null { type null }\npcm.!default null\n");
    WriteFile(dir_.File("server.pa"),
              "load-module module-native-protocol-unix socket=" + Socket() + " auth-anonymous=1\n");
    setenv("PULSE_SERVER", ("unix:" + Socket()).c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", dir_.File("client.conf").c_str(), 1);
    setenv("PULSE_COOKIE", dir_.File("cookie").c_str(), 1);
    setenv("ALSA_CONFIG_PATH", dir_.File("asound.conf").c_str(), 1);
  }
  ~SoundServer() { Stop(); }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // Empty when pulseaudio is not installed.
  static QString Program() { return QStandardPaths::findExecutable("pulseaudio"); }

  // Starts the server with the sink; false when it does not answer within 10 s.
  bool Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir_.Dir()));
    env.insert("PULSE_RUNTIME_PATH", QString::fromStdString(dir_.File("run")));
    env.insert("PULSE_STATE_PATH", QString::fromStdString(dir_.File("state")));
    server_.setProcessEnvironment(env);
    const QString log = QString::fromStdString(dir_.File("server.log"));
    server_.start(Program(),
                  {"-n", "-F", QString::fromStdString(dir_.File("server.pa")), "--daemonize=no",
                   "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=file:" + log});
    if (!server_.waitForStarted(5000)) return false;
    for (int i = 0; i < 100; ++i) {
      if (Pactl({"info"})) return LoadSink();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }

  // The sink as a card that is plugged in and pulled.
  bool LoadSink() {
    return Pactl({"load-module", "module-null-sink", "sink_name=" + QString::fromStdString(sink_),
                  "rate=48000", "channels=2", "format=float32le"});
  }
  bool UnloadSink() { return Pactl({"unload-module", "module-null-sink"}); }

  const std::string& Sink() const { return sink_; }
  std::string Monitor() const { return sink_ + ".monitor"; }
  // Whether some client records from the server now.
  bool Recording() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "source-outputs"});
    return pactl.waitForFinished(10000) && !pactl.readAllStandardOutput().trimmed().isEmpty();
  }

 private:
  std::string Socket() const { return dir_.File("native"); }
  static bool Pactl(const QStringList& args) {
    QProcess pactl;
    pactl.start("pactl", args);
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
  }

  TempDir dir_;
  const std::string sink_;
  QProcess server_;
};

}  // namespace zelvoran::testing
