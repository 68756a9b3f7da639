/*
 * Starts small web servers on the loopback address for tests, each in a ServerProcess that holds
 * its files and output. Each constructor checks for the program it needs, starts it and blocks
 * until the port appears in server.out, so the address is usable once the object exists.
 * HttpServer and RedirectServer let the kernel or the script settle the port and later count
 * requests by searching that same output.
 */
#include "WebServers.h"

#include "components/base/Failure.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Full paths, because Subprocess does not search PATH.
const char* const kPython = "/usr/bin/python3";
const char* const kOpenssl = "/usr/bin/openssl";
// The attribute is set before http.server runs, because its request handler inherits it from
// StreamRequestHandler. Running the module as __main__ makes it parse the remaining arguments as
// python -m would.
const char* const kHttpServer = "import runpy, socketserver\n"
                                "socketserver.StreamRequestHandler.disable_nagle_algorithm = True\n"
                                "runpy.run_module('http.server', run_name='__main__', alter_sys=True)\n";

void MakeLoopbackCertificate(const std::string& key, const std::string& certificate) {
    // The key has no passphrase, so the server starts without a prompt. The address is also given
    // as a subjectAltName, since clients that check the certificate match an IP address against
    // that.
    RunOrFail({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
               "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "2"},
              "make a certificate for the HTTPS server");
}

// The port a server printed after marker in its output, once it is listening there.
int PrintedPort(const ServerProcess& process, const std::string& marker) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        const std::string output = ReadWholeFile(process.PathOf("server.out"));
        if (const size_t at = output.find(marker); at != std::string::npos) {
            // atoi stops at the first character that is not a digit: with the marker " port ", the
            // text " port 40123 (" gives 40123. A marker whose number is not written yet gives 0,
            // and the loop reads the file again.
            const int port = std::atoi(output.c_str() + at + marker.size());
            if (port > 0) return port;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw Failure("The server in " + process.Folder() + " did not say its port within 10 seconds.\n" +
                  process.Logs());
}

}  // namespace

HttpServer::HttpServer(const std::string& root) {
    RequireProgram(kPython, "python3");
    // python -m http.server, with Nagle's algorithm off as web servers have it: otherwise the body of every
    // answer waits for the client's delayed acknowledgement of its headers, 40 ms a page on Linux. It prints
    // "Serving HTTP on 127.0.0.1 port N" once its socket listens.
    mProcess.Start({kPython, "-u", "-c", kHttpServer, "0", "--bind", "127.0.0.1", "--protocol", "HTTP/1.1",
                    "--directory", std::filesystem::absolute(root).string()});
    mAddress = "http://127.0.0.1:" + std::to_string(PrintedPort(mProcess, " port "));
}

int HttpServer::Requests(const std::string& path) const {
    // The opening quote and " HTTP/" fix both ends of the path, so a count for "/a" takes in
    // neither "/ab" nor "/x/a".
    return mProcess.CountInLog("server.out", "\"GET " + path + " HTTP/");
}

HttpsServer::HttpsServer() {
    RequireProgram(kOpenssl, "openssl");
    const std::string key = mProcess.PathOf("key.pem"), certificate = mProcess.PathOf("cert.pem");
    // Must come before the start, because s_server loads both files when it starts.
    MakeLoopbackCertificate(key, certificate);
    // It prints "ACCEPT 127.0.0.1:N" once its socket listens.
    mProcess.Start(
        {kOpenssl, "s_server", "-accept", "127.0.0.1:0", "-cert", certificate, "-key", key, "-www"});
    mAddress = "https://127.0.0.1:" + std::to_string(PrintedPort(mProcess, "ACCEPT 127.0.0.1:"));
}

RedirectServer::RedirectServer(const std::map<std::string, std::string>& redirects, Scheme scheme) {
    RequireProgram(kPython, "python3");
    // Unbuffered output (-u) matters because Python holds back what it prints to a file, and
    // PrintedPort would wait for a line that is not there yet.
    std::vector<std::string> argv{kPython, "-u",
                                  PENWICK_SOURCE_DIR "/tests/support/servers/redirect_server.py"};
    for (const auto& [path, location] : redirects) {
        // Each pair becomes two arguments: "/a" leading to "/b" is passed as --redirect and
        // "/a=/b".
        argv.push_back("--redirect");
        argv.push_back(path + "=" + location);
    }
    if (scheme == Scheme::Https) {
        RequireProgram(kOpenssl, "openssl");
        const std::string key = mProcess.PathOf("key.pem");
        mCertificate = mProcess.PathOf("cert.pem");
        MakeLoopbackCertificate(key, mCertificate);
        for (const std::string& argument : {std::string("--cert"), mCertificate, std::string("--key"), key})
            argv.push_back(argument);
    }
    mProcess.Start(argv);
    mAddress = std::string(scheme == Scheme::Https ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(PrintedPort(mProcess, "PORT "));
}

int RedirectServer::Requests(const std::string& path) const {
    // The newline ends the match right after the path, so "/a" does not count a request for "/ab".
    return mProcess.CountInLog("server.out", "GET " + path + "\n");
}
