package com.carvex.test;

// Stands in for the host app's activity: the bridge reads it from the static field.
public final class TestActivity {
    public static Object currentActivity = new TestActivity();

    @Override
    public String toString() {
        return "TestActivity";
    }
}
