package com.carvex.game;

// A host service whose threads message the game every millisecond from the moment the class is
// loaded to the end of the process, so messages are in flight while the game exits.
public final class JniService {
    public static native void sendMessageToGame(String object, String method, String message);

    static {
        for (int i = 0; i < 4; i++) {
            Thread t = new Thread(() -> {
                for (;;) {
                    try {
                        sendMessageToGame("AdManager", "OnVideoAdReward", "0#1#exit");
                        Thread.sleep(1);
                    } catch (UnsatisfiedLinkError closed) {
                        Thread.yield();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }, "exit-chatter-" + i);
            t.setDaemon(true);
            t.start();
        }
    }

    public static void showAd(int kind, String placement, int a, int b) {}

    public static void vibrate(int milliseconds) {}

    public static String customMethodByString(String name) {
        return "A";
    }
}
