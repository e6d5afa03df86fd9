package com.carvex.test;

// A host class that declares no native callback: registering it must fail cleanly.
public final class NoCallback {
    public static int answer() {
        return 42;
    }
}
