#pragma once

// The JACK client library prints each failed attempt to reach a server on stderr, and the
// framework probes for a server whenever it lists the audio devices: without a running server
// every start would bury the program's own messages under ten lines of the library's. Sends
// the library's error and information messages nowhere, as the framework does itself once it
// holds a client. A running server is still found; none is ever started (the framework opens
// its clients with JackNoStartServer).
void silenceJackLibraryMessages();
