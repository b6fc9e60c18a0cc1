(define (domain d)
(:requirements :typing :durative-actions)
(:types loc)
(:predicates (located ?l - loc) (visited ?l - loc))
(:durative-action move
  :parameters (?from ?to - loc)
  :duration (= ?duration 5)
  :effect (at end (located ?to))
  :condition (at start (located ?from))))
