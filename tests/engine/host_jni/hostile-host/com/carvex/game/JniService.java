package com.carvex.game;

// A hostile host service: from the moment the class is loaded, two threads message the game as
// fast as they can (ad results that do not read, messages to objects and methods that do not
// exist, and real results for no placement), and its shutdown hook blocks for 30 s. The game must
// keep its memory and its log bounded, play on, and exit within its bounded wait.
public final class JniService {
    public static native void sendMessageToGame(String object, String method, String message);

    private static final String[][] MESSAGES = {
        {"AdManager", "OnVideoAdReward", "not#a#number"},
        {"NoSuchObject", "OnVideoAdReward", "0#1#flood"},
        {"AdManager", "NoSuchMethod", "0#1#flood"},
        {"AdManager", "OnVideoAdReward", "0#1#flood"},
    };

    static {
        for (int i = 0; i < 2; i++) {
            final int first = i;
            Thread t = new Thread(() -> {
                for (int n = first;; n++) {
                    try {
                        String[] m = MESSAGES[n % MESSAGES.length];
                        sendMessageToGame(m[0], m[1], m[2]);
                    } catch (UnsatisfiedLinkError closed) {
                        Thread.yield();
                    }
                }
            }, "flood-" + i);
            t.setDaemon(true);
            t.start();
        }
    }

    public static void onGameShutdown() throws InterruptedException {
        Thread.sleep(30_000);
    }

    public static void showAd(int kind, String placement, int a, int b) {}

    public static void vibrate(int milliseconds) {}

    public static String customMethodByString(String name) {
        return "A";
    }
}
