package com.carvex.test;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

// A host whose threads message the game without pause, the way ad callbacks may still arrive while
// the game ends. With the shutdown hook the threads are stopped and joined there; without it they
// keep calling, and must find the game's door shut (UnsatisfiedLinkError), never the game's code.
// A third kind of host blocks in the hook, as a host waiting on a stuck SDK thread would.
public final class Chatter {
    private static final List<Thread> threads = new ArrayList<>();
    private static volatile boolean running;
    private static volatile int hookMode;  // 0: ignore the hook, 1: stop the threads, 2: block
    private static final AtomicInteger sent = new AtomicInteger();
    private static final AtomicInteger refused = new AtomicInteger();

    public static native void sendMessageToGame(String object, String method, String message);

    public static synchronized void start(int count, int mode) {
        running = true;
        hookMode = mode;
        sent.set(0);
        refused.set(0);
        for (int i = 0; i < count; i++) {
            Thread t = new Thread(() -> {
                while (running) {
                    try {
                        sendMessageToGame("AdManager", "OnVideoAdReward", "0#1#chatter");
                        sent.incrementAndGet();
                    } catch (UnsatisfiedLinkError closed) {
                        refused.incrementAndGet();
                        Thread.yield();
                    }
                }
            }, "chatter-" + i);
            t.setDaemon(true);
            t.start();
            threads.add(t);
        }
    }

    public static void onGameShutdown() throws InterruptedException {
        if (hookMode == 1) stopAll();
        if (hookMode == 2) Thread.sleep(30_000);
    }

    public static synchronized void stopAll() throws InterruptedException {
        running = false;
        for (Thread t : threads) t.join();
        threads.clear();
    }

    public static String sent() { return String.valueOf(sent.get()); }
    public static String refused() { return String.valueOf(refused.get()); }
}
