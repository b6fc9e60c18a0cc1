(define (domain d)
(:requirements :typing :durative-actions)
(:types loc)
(:predicates (located ?l - loc) (visited ?l - loc))
(:durative-action move
  :parameters (?from ?to)
  :duration (= ?duration 5)
  :condition (at start (located ?from))
  :effect (at end (located ?to))))
