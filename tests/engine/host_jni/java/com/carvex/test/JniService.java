package com.carvex.test;

// A host service for the JNI bridge tests: each static method records what it received, so the
// test can read back exactly what crossed the bridge.
public final class JniService {
    private static final StringBuilder received = new StringBuilder();

    // The game's side of the callback, registered by the bridge.
    public static native void sendMessageToGame(String object, String method, String message);

    private static synchronized void record(String line) {
        received.append(line).append('\n');
    }

    // Everything received since the last call, one call per line.
    public static synchronized String takeReceived() {
        String s = received.toString();
        received.setLength(0);
        return s;
    }

    // The code points of a string in hex, to check what arrived independently of the way back.
    public static String codePoints(String s) {
        StringBuilder b = new StringBuilder();
        s.codePoints().forEach(c -> {
            if (b.length() > 0) b.append(' ');
            b.append(Integer.toHexString(c).toUpperCase());
        });
        return b.toString();
    }

    public static void showAd(int kind, String placement, int a, int b) {
        record("showAd " + kind + " " + placement + " " + a + " " + b);
    }

    public static void vibrate(int milliseconds) {
        record("vibrate " + milliseconds);
    }

    public static String customMethodByString(String name) {
        record("customMethodByString " + name);
        return "getUIType".equals(name) ? "B" : null;
    }

    public static String echo(String s) {
        return s;
    }

    public static void fail(String reason) {
        record("fail " + reason);
        throw new IllegalStateException(reason);
    }

    // Sends a message from a Java thread of its own and returns once it was sent.
    public static void sendFromThread(String object, String method, String message)
            throws InterruptedException {
        Thread t = new Thread(() -> sendMessageToGame(object, method, message), "host-worker");
        t.start();
        t.join();
    }

    public static void shareWithText(Object activity, String text) {
        record("shareWithText " + activity + " " + text);
    }

    public static Object getAppVersionCode(Object activity) {
        return Integer.valueOf(42);
    }

    public static String getAppVersionName(Object activity) {
        return "1.3.1";
    }

    public static Object getPackageName(Object activity) {
        return null;
    }
}
